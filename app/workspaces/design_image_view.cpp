#include "app/workspaces/design_image_view.h"

#include <wx/dcbuffer.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdlib>

#include "app/controls/frame_wnd.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/menu_resources.h"
#include "app/controls/message_boxes.h"
#include "app/controls/resource_images.h"
#include "app/controls/scroll_steps.h"
#include "app/utl/private_message.h"
#include "app/utl/shell_folders.h"
#include "app/utl/string_table.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_image_filter.h"
#include "app/workspaces/design_image_frame.h"
#include "app/workspaces/design_layout.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_messages.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesignImageView, CQVView);

namespace {

constexpr unsigned int IDS_OPEN_IMAGE = 631;
// The prompt's text: 11 points in "Arial" (the desktop's sans face where it
// is missing).
constexpr int kPromptPointSize = 11;

// A picture from a file; not ok when the file cannot be decoded. Decoder
// complaints are the caller's to report, not the log's.
wxImage ReadImage(const wxString& path) {
  EnsureImageHandlers();
  wxLogNull quiet;
  wxImage image;
  if (!image.LoadFile(path, wxBITMAP_TYPE_ANY)) return wxImage();
  return image;
}

}  // namespace

CQVWorkspaceDesignImageView::CQVWorkspaceDesignImageView() = default;

CQVWorkspaceDesignImageView::~CQVWorkspaceDesignImageView() {
  if (layout_ == nullptr) return;
  // The next image view of the workspace (this pane made anew in another
  // cell) continues from here.
  layout_->imageOffset = GetBaseOffset();
  layout_->savedView = 1;
  GetContextData(GetWorkspaceKey())->lists.views.Remove(this);
}

bool CQVWorkspaceDesignImageView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
  // The whole client area is painted on every paint, picture or prompt, on
  // the toolkit's double buffer.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!CQVView::Create(parent, id, pos, size, style, name)) return false;
  // Bound after the base's mouse handlers, so these run first and pass on
  // what the base's drag scrolling needs.
  Bind(wxEVT_PAINT, &CQVWorkspaceDesignImageView::OnPaint, this);
  Bind(wxEVT_MOTION, &CQVWorkspaceDesignImageView::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &CQVWorkspaceDesignImageView::OnLeftDown, this);
  Bind(wxEVT_SET_CURSOR, &CQVWorkspaceDesignImageView::OnSetCursor, this);
  Bind(wxEVT_CONTEXT_MENU, &CQVWorkspaceDesignImageView::OnContextMenu, this);
  Bind(wxEVT_MOUSEWHEEL, &CQVWorkspaceDesignImageView::OnPictureWheel, this);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDesignImageView::OnReload, this, WM_QV_RELOAD);
  prompt_ = LoadResourceBitmap(IDB_OPEN_IMAGE, wxSize(kPromptSize, kPromptSize));
  SetCursor(wxCursor(cursorId_));
  return true;
}

void CQVWorkspaceDesignImageView::Attach(const CQVWorkspaceKey& key, CQVDesignLayout* layout,
                                         CQVRulers* rulers) {
  SetWorkspaceKey(key);
  layout_ = layout;
  SetRulers(rulers);
  if (layout_->savedView != 0) {
    ApplyBrowserSize();
    SetBaseOffset(layout_->imageOffset);
    UpdatePositionAndSize();
    ShowBaseOffsetX();
    ShowBaseOffsetY();
  } else {
    layout_->image = wxImage();
    ApplyBrowserSize();
  }
  GetContextData(key)->lists.views.Add(this);
}

bool CQVWorkspaceDesignImageView::Load(const wxString& path, bool reportFailure) {
  layout_->image = wxImage();
  const wxImage image = ReadImage(path);
  const bool loaded = image.IsOk();
  if (loaded) layout_->image = image;
  ApplyBrowserSize();
  Refresh(false);
  Update();
  if (loaded) {
    layout_->filePath = path;
  } else {
    layout_->filePath.clear();
  }
  // The title bar agrees with the pane before the message is shown over
  // both.
  NamePane();
  if (!loaded && reportFailure) ShowFormatNotSupportedMessage();
  RelayoutCurrentWorkspace();
  return loaded;
}

void CQVWorkspaceDesignImageView::NamePane() {
  CFrameWnd* frame = GetParentFrame();
  if (auto* pane =
          frame != nullptr ? dynamic_cast<CQVWorkspaceDesignImageFrame*>(frame->GetFrameWindow()) : nullptr)
    pane->ShowImageName();
}

void CQVWorkspaceDesignImageView::Reload() {
  if (!HasImage()) return;
  const wxString name = wxFileName(layout_->filePath).GetFullName();
  if (name.empty()) return;
  // The copy is read, not the user's file, which the drawing program may
  // be writing again; the record keeps the user's file for the next time.
  const wxString copy = GetAppTempFolder() + name;
  {
    wxLogNull quiet;  // a file that went away is no message to the user
    if (!wxCopyFile(layout_->filePath, copy, true)) return;
  }
  layout_->image = ReadImage(copy);
  // Drawn again either way: without the picture when the copy could not
  // be decoded, and then the title bar no longer names it.
  ApplyBrowserSize();
  Refresh(false);
  Update();
  NamePane();
  if (HasImage()) RelayoutCurrentWorkspace();
}

bool CQVWorkspaceDesignImageView::HasImage() const {
  return layout_ != nullptr && layout_->image.IsOk();
}

void CQVWorkspaceDesignImageView::SetContentOffset(const wxPoint& offset) {
  if (layout_ == nullptr) return;
  layout_->imageOffset = offset;
  layout_->savedView = 1;
}

void CQVWorkspaceDesignImageView::UpdatePositionAndSize() {
  Refresh(false);
  Update();
}

void CQVWorkspaceDesignImageView::ApplyZoom() {
  ApplyBrowserSize();
  UpdateHorizontalRuler(GetScrollPosX());
  UpdateVerticalRuler(GetScrollPosY());
  Refresh(true);
}

void CQVWorkspaceDesignImageView::ApplyBrowserSize() {
  if (GetWorkspaceKey().tab < 0) return;
  const CQVContextData::Impl& settings = *GetContextData(GetWorkspaceKey())->settings;
  wxSize size(settings.browserWidth, settings.browserHeight);
  if (HasImage()) {
    const float zoom = settings.zoom;
    size = wxSize(static_cast<int>(zoom * static_cast<float>(layout_->image.GetWidth())),
                  static_cast<int>(zoom * static_cast<float>(layout_->image.GetHeight())));
  }
  SetDocumentSize(size);
}

void CQVWorkspaceDesignImageView::RedrawParentAreas(const wxRect areas[3]) {
  Refresh(false);
  Update();
  if (wxWindow* parent = GetParent()) {
    parent->RefreshRect(areas[1], false);
    parent->Update();
  }
}

wxRect CQVWorkspaceDesignImageView::GetImageRect() const {
  if (!HasImage()) return wxRect();
  const float zoom = WorkspaceZoom();
  const wxPoint origin = GetScrollOrigin();
  const wxPoint offset = GetZoomedBaseOffset();
  const int shift = static_cast<int>(zoom);
  return wxRect(origin.x + offset.x + shift, origin.y + offset.y + shift,
                static_cast<int>(zoom * static_cast<float>(layout_->image.GetWidth())),
                static_cast<int>(zoom * static_cast<float>(layout_->image.GetHeight())));
}

void CQVWorkspaceDesignImageView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

void CQVWorkspaceDesignImageView::Draw(wxDC& dc) {
  const wxSize client = GetClientSize();
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (HasImage()) {
    const wxRect rect = GetImageRect();
    if (rect.width > 0 && rect.height > 0) {
      if (FitsOneBitmap(rect.GetSize()))
        dc.DrawBitmap(ScaledImage(rect.GetSize()), rect.x, rect.y, false);
      else
        DrawVisiblePart(dc, rect, client);
    }
  } else {
    // The picture's scaled copy goes with the picture.
    scaledFrom_ = wxImage();
    scaled_ = wxBitmap();
    DrawPrompt(dc, client);
  }
  if (GetWorkspaceKey().tab < 0) return;
  CQVContext::Impl::Data* data = GetContextData(GetWorkspaceKey());
  if (data->lists.views.AreRulersShown() != 0 && data->settings->guidesShown != 0 && !data->guides.IsEmpty())
    DrawGuides(dc);
}

bool CQVWorkspaceDesignImageView::FitsOneBitmap(const wxSize& size) {
  return size.x <= kMaxScaledSide && size.y <= kMaxScaledSide &&
         static_cast<long long>(size.x) * size.y <= kMaxScaledPixels;
}

void CQVWorkspaceDesignImageView::DrawVisiblePart(wxDC& dc, const wxRect& rect, const wxSize& client) {
  const wxRect visible = rect.Intersect(wxRect(client));
  if (visible.IsEmpty()) return;
  const wxImage& image = layout_->image;
  // The source pixels under the visible area, widened to whole pixels,
  // and where their zoomed picture starts and ends.
  auto sourceOf = [](int zoomed, int zoomedExtent, int extent) {
    return static_cast<int>(static_cast<long long>(zoomed) * extent / zoomedExtent);
  };
  auto zoomedOf = [](int source, int zoomedExtent, int extent) {
    return static_cast<int>(static_cast<long long>(source) * zoomedExtent / extent);
  };
  const int left = sourceOf(visible.x - rect.x, rect.width, image.GetWidth());
  const int top = sourceOf(visible.y - rect.y, rect.height, image.GetHeight());
  const int right =
      std::min(image.GetWidth(), sourceOf(visible.GetRight() - rect.x, rect.width, image.GetWidth()) + 1);
  const int bottom =
      std::min(image.GetHeight(), sourceOf(visible.GetBottom() - rect.y, rect.height, image.GetHeight()) + 1);
  if (right <= left || bottom <= top) return;
  const int x0 = zoomedOf(left, rect.width, image.GetWidth());
  const int y0 = zoomedOf(top, rect.height, image.GetHeight());
  const int x1 = zoomedOf(right, rect.width, image.GetWidth());
  const int y1 = zoomedOf(bottom, rect.height, image.GetHeight());
  if (x1 <= x0 || y1 <= y0) return;
  const wxImage part = image.GetSubImage(wxRect(left, top, right - left, bottom - top));
  dc.DrawBitmap(wxBitmap(part.Scale(x1 - x0, y1 - y0, wxIMAGE_QUALITY_HIGH)), rect.x + x0, rect.y + y0,
                false);
}

void CQVWorkspaceDesignImageView::DrawPrompt(wxDC& dc, const wxSize& client) {
  const int left = (client.x - kPromptSize) / 2;
  const int top = (client.y - kPromptSize) / 2;
  if (prompt_.IsOk()) dc.DrawBitmap(prompt_, left, top, true);
  const wxRect band(0, top + kPromptSize, client.x, kPromptTextHeight);
  wxFont font(wxFontInfo(kPromptPointSize).FaceName("Arial"));
  if (!font.IsOk()) font = wxFont(wxFontInfo(kPromptPointSize).Family(wxFONTFAMILY_SWISS));
  dc.SetFont(font);
  dc.SetTextForeground(*wxBLACK);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawLabel(utl::LoadString(IDS_OPEN_IMAGE) + "...", band, wxALIGN_CENTER);
  promptArea_ = wxRect(left, top, kPromptSize, kPromptSize + kPromptTextHeight);
}

const wxBitmap& CQVWorkspaceDesignImageView::ScaledImage(const wxSize& size) {
  const wxImage& image = layout_->image;
  if (!scaled_.IsOk() || scaledSize_ != size || !scaledFrom_.IsSameAs(image)) {
    scaledFrom_ = image;
    scaledSize_ = size;
    scaled_ = wxBitmap(image.GetSize() == size ? image : image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
  }
  return scaled_;
}

void CQVWorkspaceDesignImageView::SetCursorId(wxStockCursor id) {
  if (id == cursorId_ && GetCursor().IsOk()) return;
  cursorId_ = id;
  SetCursor(wxCursor(id));
}

void CQVWorkspaceDesignImageView::OnMotion(wxMouseEvent& event) {
  // Drag scrolling (2D mode, the middle button) is the base's, with its
  // own cursor.
  if (Is2dScrolling() || event.MiddleIsDown()) {
    event.Skip();
    return;
  }
  SetCursorId(!HasImage() && promptArea_.Contains(event.GetPosition()) ? wxCURSOR_HAND : wxCURSOR_ARROW);
}

void CQVWorkspaceDesignImageView::OnSetCursor(wxSetCursorEvent& event) {
  event.SetCursor(wxCursor(cursorId_));
}

void CQVWorkspaceDesignImageView::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  if (HasImage() || !promptArea_.Contains(event.GetPosition())) return;
  CFrameWnd* frame = GetParentFrame();
  if (frame == nullptr) return;
  // Queued, not sent: the open dialog's own loop must not run inside the
  // toolkit's button press, which still holds the pointer.
  auto* command = new wxCommandEvent(wxEVT_MENU, ID_OPEN);
  command->SetEventObject(this);
  wxQueueEvent(frame->GetFrameWindow(), command);
}

void CQVWorkspaceDesignImageView::OnContextMenu(wxContextMenuEvent& event) {
  CFrameWnd* frame = GetParentFrame();
  if (frame == nullptr) return;
  wxPoint at = event.GetPosition();
  if (at == wxDefaultPosition) at = ClientToScreen(wxPoint(0, 0));
  TrackMenuResource(IDR_EMPTY_IMAGE, frame->GetFrameWindow(), at.x, at.y);
}

void CQVWorkspaceDesignImageView::OnPictureWheel(wxMouseEvent& event) {
  // A sideways wheel does nothing, as over a page.
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
  const int notches = wheel_.Add(event.GetWheelRotation());
  CQVContext::Impl::Data* data = GetContextData(GetWorkspaceKey());
  if (data == nullptr || notches == 0) return;
  const short delta = notches > 0 ? kWheelNotch : -kWheelNotch;
  for (int i = 0; i < std::abs(notches); ++i)
    data->lists.views.ScrollByWheel(this, delta, data->settings->synchronizedScrolling);
}

void CQVWorkspaceDesignImageView::OnReload(utl::PrivateMessageEvent& message) {
  Reload();
  message.SetResult(0);
}

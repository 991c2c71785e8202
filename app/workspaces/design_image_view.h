#pragma once

// The view of the Design workspace's image pane: the design picture drawn
// at the workspace's zoom beside the engine panes, with the same rulers,
// guides, offset and scrolling as they have. Without a picture it shows a
// prompt (a picture and "Open image...") that opens one when clicked.
//
//   auto* view = static_cast<CQVWorkspaceDesignImageView*>(rulers->Create(frame, wxCLASSINFO(...)));
//   view->Attach(key, &layout, rulers);       // continues where an earlier view stopped
//   view->Load("/home/me/mockup.png");        // false: "This format is not supported."
//
// The picture, its file and its offset live in the workspace's layout
// record (CQVDesignLayout, owned by the Design workspace, which outlives
// the view), so a pane made anew in another cell shows the same picture at
// the same offset. The view keeps only the picture scaled to the zoom it
// last drew at, so that painting does not scale again.
//
// The view adds itself to its workspace's view list in Attach and removes
// itself when it goes, after storing its offset into the layout record.
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/image.h>

#include "app/controls/scroll_steps.h"
#include "app/workspaces/qv_view.h"

class CQVDesignLayout;
class wxContextMenuEvent;
class wxPaintEvent;
class wxSetCursorEvent;

class CQVWorkspaceDesignImageView : public CQVView {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesignImageView);

 public:
  // The open command the prompt sends to the frame.
  static constexpr int ID_OPEN = 57601;
  // The prompt picture: 100 x 100 pixels.
  static constexpr unsigned int IDB_OPEN_IMAGE = 351;
  static constexpr int kPromptSize = 100;
  // The band under the prompt picture that holds its text.
  static constexpr int kPromptTextHeight = 30;
  // The largest zoomed picture kept whole: a larger one (a long page at
  // zoom 2) is scaled part by part as it is drawn, the visible part only,
  // since the toolkit's bitmaps end at 32767 pixels a side and a whole one
  // would take hundreds of megabytes.
  static constexpr int kMaxScaledSide = 16384;
  static constexpr long long kMaxScaledPixels = 24LL * 1024 * 1024;

  CQVWorkspaceDesignImageView();
  ~CQVWorkspaceDesignImageView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Binds the view to its workspace and layout record and gives it its
  // rulers. When an earlier image view stored its offset in the record,
  // this one takes it over (the pane was made anew); otherwise the
  // record's picture is dropped (a pane turned on anew starts empty).
  // Finally the view joins the workspace's view list.
  void Attach(const CQVWorkspaceKey& key, CQVDesignLayout* layout, CQVRulers* rulers);

  // Loads the picture of a file into the layout record (the earlier one is
  // dropped first). The view is drawn again and its frame's title bar named
  // after what it shows; on failure the record keeps no file and then,
  // unless told not to report it (a picture kept from the last run that is
  // gone), the shell's message box says "This format is not supported.";
  // either way the current workspace is re-laid out. Whether it loaded.
  bool Load(const wxString& path, bool reportFailure = true);

  // Reloads the picture from its file, through a copy in the program's
  // temporary folder. Silent: a failed copy keeps the picture, a failed
  // load of the copy leaves the pane empty (and its title bar reading
  // "Image"). Nothing without a picture.
  void Reload();

  bool IsImageView() const override { return true; }
  bool HasImage() const override;
  void SetContentOffset(const wxPoint& offset) override;
  void UpdatePositionAndSize() override;
  void ApplyZoom() override;
  // The picture's size at the workspace's zoom (each side truncated); the
  // workspace's browser size while no picture is loaded.
  void ApplyBrowserSize() override;
  void RedrawParentAreas(const wxRect areas[3]) override;

  CQVDesignLayout* GetLayout() const { return layout_; }
  // Where the prompt was last drawn (client coordinates); empty before.
  wxRect GetPromptArea() const { return promptArea_; }
  // The cursor the view shows: wxCURSOR_HAND over the prompt, else
  // wxCURSOR_ARROW.
  wxStockCursor GetCursorId() const { return cursorId_; }
  // Where the picture's top left corner is drawn (client coordinates) and
  // its drawn size, for the zoom and offset of now.
  wxRect GetImageRect() const;

 private:
  // Has the image frame around the view name the pane after what it shows.
  void NamePane();
  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnSetCursor(wxSetCursorEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  // The picture has no engine to report the wheel over it, as a page's
  // engine does: the view scrolls itself, 30 pixels a notch, and every view
  // of the workspace with it when the workspace scrolls synchronized.
  void OnPictureWheel(wxMouseEvent& event);
  void OnReload(utl::PrivateMessageEvent& message);
  // Draws the picture, or the prompt without one, and the guides.
  void Draw(wxDC& dc);
  void DrawPrompt(wxDC& dc, const wxSize& client);
  // Whether a picture of the size is kept scaled whole.
  static bool FitsOneBitmap(const wxSize& size);
  // The part of a picture too large to keep whole that lies in the client
  // area, scaled now.
  void DrawVisiblePart(wxDC& dc, const wxRect& rect, const wxSize& client);
  // The picture at size, scaled with high quality once per size and
  // picture.
  const wxBitmap& ScaledImage(const wxSize& size);
  // The shown cursor becomes id.
  void SetCursorId(wxStockCursor id);
  // Invalidates the whole view (erasing or not) and paints it at once.
  void RedrawNow();

  CQVDesignLayout* layout_ = nullptr;
  wxRect promptArea_;
  wxStockCursor cursorId_ = wxCURSOR_ARROW;
  // The picture last scaled, the size it was scaled to and the result.
  wxImage scaledFrom_;
  wxSize scaledSize_;
  wxBitmap scaled_;
  wxBitmap prompt_;
  WheelNotches wheel_;
};

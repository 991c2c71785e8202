/*
 * Builds the common frame of a design pane and turns tool bar input into offsets of the pane's
 * page view. Three kinds of input move the content: button commands go through MoveContent, text
 * typed in the edits comes back by control notification to ApplyTypedOffset, and a held move
 * button sends nudges straight to the view. The view holds the offset, and the frame reads it anew
 * for each step instead of keeping a copy. The base Create has to run first, since the title bar
 * and tool bar are made as children of the frame. The view pointer may be null, so the handlers
 * test it before use.
 */
#include "app/workspaces/design_frame.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "app/controls/chrome_colors.h"
#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/ex_tool_tip_ctrl.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/menu_resources.h"
#include "app/controls/qv_title_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_edit.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/private_message.h"
#include "app/workspaces/context.h"
#include "app/workspaces/qv_view.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_host.h"
#include "app/workspaces/workspace_messages.h"

namespace {

// A steady clock, so a change of the system time during a hold neither releases a burst of nudges
// nor holds them back.
long long SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An offset moved by one step, held at the int range's ends.
int Step(int value, int delta) {
  // The ends are tested before adding because signed overflow is undefined in C++. The tests catch
  // only the exact end values, so the function suits steps of 1 and -1, not larger ones.
  if (delta > 0 && value == INT_MAX) return value;
  if (delta < 0 && value == INT_MIN) return value;
  return value + delta;
}

}  // namespace

// ---------------------------------------------------------------------------
// Close button

CQVWorkspaceDesignCloseButton::CQVWorkspaceDesignCloseButton(wxWindow* parent, wxWindowID id,
                                                             const wxSize& size)
    : CCloseButton(parent, id, size) {}

// Both colours are computed in either case; the shown state only picks the background. The text
// colour is therefore the same with and without title bars.
void CQVWorkspaceDesignCloseButton::ColorsFor(std::uint32_t captionText, std::uint32_t captionFace,
                                              bool titleBarsShown, std::uint32_t* text, std::uint32_t* back) {
  std::uint32_t lightened = 0;
  ChromeColors::TitleBarColors(captionFace, captionText, text, &lightened);
  *back = titleBarsShown ? lightened : captionFace;
}

void CQVWorkspaceDesignCloseButton::GetColors(std::uint32_t* text, std::uint32_t* back) const {
  const ChromeColors& chrome = GetChromeColors();
  // Without a current workspace the title bars count as shown, which gives the lightened
  // background.
  bool shown = true;
  if (CQVViewLists* lists = CQVContext::Instance().GetCurrentViewLists()) {
    // The lock covers only the reading of the flag; the colours are worked out after it is
    // released.
    std::lock_guard<std::recursive_mutex> lock(lists->frames.GetLock());
    shown = lists->frames.AreTitleBarsShown() != 0;
  }
  ColorsFor(ColourToColorRef(chrome.GetBarText()), ColourToColorRef(chrome.GetBarFace()), shown, text, back);
}

// ---------------------------------------------------------------------------
// Tool bar

CQVWorkspaceDesignToolBar::CQVWorkspaceDesignToolBar() : clock_(SteadyMilliseconds), timer_(this) {
  Bind(wxEVT_LEFT_DOWN, &CQVWorkspaceDesignToolBar::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CQVWorkspaceDesignToolBar::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CQVWorkspaceDesignToolBar::OnCaptureLost, this);
  Bind(wxEVT_CONTEXT_MENU, &CQVWorkspaceDesignToolBar::OnContextMenu, this);
  Bind(EVT_CONTROL_NOTIFY, &CQVWorkspaceDesignToolBar::OnNotify, this);
  Bind(wxEVT_TIMER, &CQVWorkspaceDesignToolBar::OnTimer, this, timer_.GetId());
}

// The timer's events go to this bar, so it is stopped before the members are torn down.
CQVWorkspaceDesignToolBar::~CQVWorkspaceDesignToolBar() {
  timer_.Stop();
}

void CQVWorkspaceDesignToolBar::SetClock(Clock clock) {
  // An empty function selects the steady clock, because the press and the tick call clock_ without
  // testing it. Set the clock while no button is held: pressTime_ is not converted to the new
  // scale.
  clock_ = clock ? std::move(clock) : SteadyMilliseconds;
}

void CQVWorkspaceDesignToolBar::OnLeftDown(wxMouseEvent& event) {
  // The bar's own handling first: it presses the button and sends its
  // command on release.
  event.Skip();
  auto* frame = dynamic_cast<CQVWorkspaceDesignFrame*>(GetParent());
  if (frame == nullptr) return;
  pressed_ = 1;
  // Clears a repeat whose release never arrived. A press beside the move buttons then leaves the
  // direction at -1, although the bar still counts as pressed.
  StopRepeat();
  const wxAuiToolBarItem* item = FindToolByPosition(event.GetX(), event.GetY());
  if (item == nullptr) return;
  const int id = item->GetId();
  // This relies on the four move ids being consecutive, in the order left, right, up, down. The
  // direction is the distance from the first: ID_MOVE_UP, 32948, gives 32948 - 32946 = 2.
  // Renumbering the commands would change the meaning of the nudges.
  if (id < CQVWorkspaceDesignFrame::ID_MOVE_LEFT || id > CQVWorkspaceDesignFrame::ID_MOVE_DOWN) return;
  direction_ = id - CQVWorkspaceDesignFrame::ID_MOVE_LEFT;
  pressTime_ = clock_();
  sent_ = 0;
  timer_.Start(kHoldDelayMs, wxTIMER_ONE_SHOT);
}

void CQVWorkspaceDesignToolBar::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  pressed_ = 0;
  StopRepeat();
}

// After capture is lost the release may go to another window, so the hold ends here as well;
// otherwise the content would keep moving.
void CQVWorkspaceDesignToolBar::OnCaptureLost(wxMouseCaptureLostEvent& event) {
  event.Skip();
  pressed_ = 0;
  StopRepeat();
}

// Direction -1 is the mark that no repeat runs: RepeatTick returns on it, its sending loop ends on
// it, and OnTimer does not restart the timer.
void CQVWorkspaceDesignToolBar::StopRepeat() {
  timer_.Stop();
  direction_ = -1;
  sent_ = 0;
}

void CQVWorkspaceDesignToolBar::OnTimer(wxTimerEvent&) {
  // The tick comes first because it may end the repeat, and then the timer must stay off. On the
  // first tick the one-shot timer has run out and is started again as a continuous one; later
  // ticks find it running.
  RepeatTick();
  // After the first delay the timer goes on every kRepeatMs.
  if (direction_ >= 0 && !timer_.IsRunning()) timer_.Start(kRepeatMs, wxTIMER_CONTINUOUS);
}

void CQVWorkspaceDesignToolBar::RepeatTick() {
  if (direction_ < 0 || pressed_ == 0) return;
  auto* frame = dynamic_cast<CQVWorkspaceDesignFrame*>(GetParent());
  CQVView* view = frame != nullptr ? frame->GetView() : nullptr;
  if (view == nullptr) {
    StopRepeat();
    return;
  }
  // Nudges are counted by elapsed time, not by ticks, so late ticks are caught up. With 435 ms
  // held, due is 35 / 10 + 1 = 4; if one was sent before, three go out now. A first tick that
  // comes slightly early sends nothing, and the continuous timer brings the next.
  const long long held = clock_() - pressTime_;
  if (held < kHoldDelayMs) return;
  // One nudge at the end of the delay and one every kRepeatMs after it.
  const long long due = (held - kHoldDelayMs) / kRepeatMs + 1;
  const int direction = direction_;
  // Handling a nudge may end the repeat or change its direction, so the direction is compared
  // before each one. The count goes up before the send: a StopRepeat during the send leaves it at
  // 0, and a nested tick does not send the same nudge twice.
  while (sent_ < due && direction_ == direction) {
    ++sent_;
    utl::SendPrivateMessage(view, WM_QV_NUDGE, 0, direction);
  }
}

void CQVWorkspaceDesignToolBar::OnContextMenu(wxContextMenuEvent& event) {
  wxPoint at = event.GetPosition();
  // A menu opened from the keyboard carries no position; it appears at the bar's top left corner
  // instead.
  if (at == wxDefaultPosition) at = ClientToScreen(wxPoint(0, 0));
  TrackMenuResource(IDR_TOOL_BAR, GetWorkspaceMainWindow(), at.x, at.y);
}

void CQVWorkspaceDesignToolBar::OnNotify(ControlNotifyEvent& event) {
  auto* frame = dynamic_cast<CQVWorkspaceDesignFrame*>(GetParent());
  const int id = event.GetSenderId();
  // The edits' windows carry the command id less 0x8000, so the sender is compared in that form:
  // ID_OFFSET_X, 32958, arrives as 190. ApplyTypedOffset takes the command id again. Notifications
  // of other controls are passed on.
  const bool x = id == CQVWorkspaceDesignFrame::WindowIdOf(CQVWorkspaceDesignFrame::ID_OFFSET_X);
  const bool y = id == CQVWorkspaceDesignFrame::WindowIdOf(CQVWorkspaceDesignFrame::ID_OFFSET_Y);
  if (frame == nullptr || (!x && !y)) {
    event.Skip();
    return;
  }
  frame->ApplyTypedOffset(x ? CQVWorkspaceDesignFrame::ID_OFFSET_X : CQVWorkspaceDesignFrame::ID_OFFSET_Y);
  event.SetResult(1);
}

// ---------------------------------------------------------------------------
// Frame

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesignFrame, CQVFrame);

CQVWorkspaceDesignFrame::CQVWorkspaceDesignFrame() = default;

CQVWorkspaceDesignFrame::~CQVWorkspaceDesignFrame() = default;

bool CQVWorkspaceDesignFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name) {
  if (!CQVFrame::Create(parent, id, pos, size, style, name)) return false;
  CreateCloseButton();
  Bind(wxEVT_SIZE, &CQVWorkspaceDesignFrame::OnSize, this);
  Bind(wxEVT_BUTTON, &CQVWorkspaceDesignFrame::OnClose, this, ID_CLOSE_BUTTON);
  Bind(wxEVT_MENU, &CQVWorkspaceDesignFrame::OnClose, this, ID_CLOSE_PANE);
  // The range runs from 32946 to 32950 and so takes in restore origin; 2D scrolling, 32956, lies
  // outside it and needs its own binding.
  Bind(wxEVT_MENU, &CQVWorkspaceDesignFrame::OnCommand, this, ID_MOVE_LEFT, ID_RESTORE_ORIGIN);
  Bind(wxEVT_MENU, &CQVWorkspaceDesignFrame::OnCommand, this, ID_2D_SCROLLING);
  // The bars and rulers items of the menus the pane opens for itself
  // (their owner is this frame) are the view's: it shows their state and
  // carries them out.
  for (int command : {CQVView::ID_SHOW_TITLEBARS, CQVView::ID_SHOW_TOOLBARS, CQVView::ID_SHOW_RULERS}) {
    Bind(wxEVT_MENU, &CQVWorkspaceDesignFrame::OnViewCommand, this, command);
    Bind(wxEVT_UPDATE_UI, &CQVWorkspaceDesignFrame::OnViewCommand, this, command);
  }
  // OnCreateClient sets view_. It reports success without a view class too, so this test is what
  // makes Create fail for a frame that named none.
  return view_ != nullptr;
}

// One handler serves both bindings, since wxUpdateUIEvent derives from wxCommandEvent. An event
// that names the view as its object is not handed back to it.
void CQVWorkspaceDesignFrame::OnViewCommand(wxCommandEvent& event) {
  // Offered to the view alone (it does not send it on up to this frame
  // again); what the view leaves goes on up from here.
  if (view_ == nullptr || event.GetEventObject() == view_ ||
      !view_->GetEventHandler()->ProcessEventLocally(event))
    event.Skip();
}

bool CQVWorkspaceDesignFrame::OnCreateClient() {
  // A second call keeps the rulers already made, and a frame without a view class is no failure at
  // this point.
  if (m_pViewClass == nullptr || rulers_ != nullptr) return true;
  auto* rulers = new CQVRulers;
  CView* view = rulers->Create(this, m_pViewClass, AFX_IDW_PANE_FIRST);
  if (view == nullptr) return false;
  rulers_ = rulers;
  // Null when the class made is not a CQVView; the rulers are kept, but Create then returns false.
  view_ = dynamic_cast<CQVView*>(view);
  // The rulers never ask for more room than the pane has.
  rulers_->SetMinSize(wxSize(0, 0));
  return true;
}

bool CQVWorkspaceDesignFrame::CreateTitleBar(const wxString& caption) {
  auto* bar = new CQVTitleBar(this, kTitleBarId);
  bar->SetMainWindow(GetWorkspaceMainWindow());
  bar->SetCaption(caption);
  SetTitleBarPane(bar);
  // Siblings made later lie above the earlier ones: the button is made
  // again over the title bar it sits on.
  CreateCloseButton();
  RecalcLayout(true);
  return true;
}

void CQVWorkspaceDesignFrame::CreateCloseButton() {
  // The old button is destroyed before its successor is made, and the tooltip control is replaced
  // along with it. Pointers from GetCloseButton and GetToolTips do not outlast this call.
  if (close_ != nullptr) close_->Destroy();
  close_ = new CQVWorkspaceDesignCloseButton(this, ID_CLOSE_BUTTON, wxSize(kCloseWidth, kCloseHeight));
  const wxSize client = GetClientSize();
  close_->SetSize(client.GetWidth() - kCloseWidth, 0, kCloseWidth, kCloseHeight);
  tips_ = std::make_unique<CExToolTipCtrl>();
  const wxRect closeRect(0, 0, 16, 16);
  AddCloseToolTip(close_, &closeRect, tips_.get());
}

bool CQVWorkspaceDesignFrame::CreateDesignToolBar(unsigned int id96, unsigned int id120, unsigned int idLarge,
                                                  int labelXIndex, bool withBox) {
  // The first call measures on a hidden bar made in this frame; later ones take the stored height.
  // If measuring failed the height is 0, and the bar's own best height decides below.
  const int height = GetToolBarHeight(this);
  auto* bar = new CQVWorkspaceDesignToolBar;
  SetToolBarPane(bar);
  if (!bar->CreateForDpi(this, id96, id120, idLarge, 12, 12) || !FillToolBar(*bar, labelXIndex, withBox))
    return false;
  // A bar is at least as tall as the tallest of the panes' bars.
  bar->SetMinSize(wxSize(-1, std::max(height, bar->GetBestSize().y)));
  RecalcLayout(true);
  return true;
}

// The labels and edits take four successive positions from labelXIndex: 6, 7, 8 and 9 for
// kBrowserLabelXIndex. Realize comes last because it lays out the items, and callers ask for the
// best size right afterwards.
bool CQVWorkspaceDesignFrame::FillToolBar(CQVWorkspaceDesignToolBar& bar, int labelXIndex, bool withBox) {
  bar.labelX = InsertToolBarLabel(bar, "X:", 0, labelXIndex, WindowIdOf(ID_LABEL_X));
  bar.editX = InsertToolBarEdit(bar, labelXIndex + 1, WindowIdOf(ID_OFFSET_X));
  bar.labelY = InsertToolBarLabel(bar, "Y:", 0, labelXIndex + 2, WindowIdOf(ID_LABEL_Y));
  bar.editY = InsertToolBarEdit(bar, labelXIndex + 3, WindowIdOf(ID_OFFSET_Y));
  if (bar.labelX == nullptr || bar.editX == nullptr || bar.labelY == nullptr || bar.editY == nullptr)
    return false;
  bar.editX->ChangeValue("0");
  bar.editY->ChangeValue("0");
  if (withBox) {
    bar.combo = InsertToolBarComboBox(bar, WindowIdOf(ID_SELECT_BROWSER), kBoxStyle, 0, kBoxWidth);
    if (bar.combo == nullptr) return false;
  }
  bar.Realize();
  return true;
}

int CQVWorkspaceDesignFrame::GetToolBarHeight(wxWindow* parent) {
  static int height = 0;
  // Zero means not measured yet, so after a failure or a null parent a later call tries again.
  if (height > 0 || parent == nullptr) return height;
  // An engine frame's bar, never shown.
  auto* probe = new CQVWorkspaceDesignToolBar;
  if (probe->CreateForDpi(parent, IDR_DESIGN_BROWSER_BAR, IDR_DESIGN_BROWSER_BAR_120,
                          IDR_DESIGN_BROWSER_BAR_LARGE, 12, 12)) {
    probe->Hide();
    if (FillToolBar(*probe, kBrowserLabelXIndex, true)) height = probe->GetBestSize().y;
  }
  // The probe goes in both cases, whether or not it could be filled.
  probe->Destroy();
  return height;
}

void CQVWorkspaceDesignFrame::AttachToWorkspace(const CQVWorkspaceKey&, CQVDesignLayout*, int) {}

CQVTitleBar* CQVWorkspaceDesignFrame::GetTitleBar() const {
  return dynamic_cast<CQVTitleBar*>(GetTitleBarPane());
}

CQVWorkspaceDesignToolBar* CQVWorkspaceDesignFrame::GetDesignToolBar() const {
  return dynamic_cast<CQVWorkspaceDesignToolBar*>(GetToolBarPane());
}

void CQVWorkspaceDesignFrame::SetToolBarText1(const wxString& text) {
  // ChangeValue sends no text event, so showing an offset is not taken for typing. Text that
  // arrives before the bar exists is dropped, and the edit starts with "0".
  if (CQVWorkspaceDesignToolBar* bar = GetDesignToolBar(); bar != nullptr && bar->editX != nullptr)
    bar->editX->ChangeValue(text);
}

void CQVWorkspaceDesignFrame::SetToolBarText2(const wxString& text) {
  if (CQVWorkspaceDesignToolBar* bar = GetDesignToolBar(); bar != nullptr && bar->editY != nullptr)
    bar->editY->ChangeValue(text);
}

void CQVWorkspaceDesignFrame::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (close_ != nullptr) {
    close_->SetSize(event.GetSize().GetWidth() - kCloseWidth, 0, kCloseWidth, kCloseHeight);
    // The button overlaps the title bar, a sibling window, so it is brought to the front again
    // after the move.
    close_->Raise();
    close_->Refresh();
  }
}

void CQVWorkspaceDesignFrame::OnClose(wxCommandEvent&) {
  ClosePane();
}

void CQVWorkspaceDesignFrame::OnCommand(wxCommandEvent& event) {
  if (event.GetId() == ID_2D_SCROLLING) {
    if (view_ != nullptr) view_->Toggle2dScrolling();
    return;
  }
  MoveContent(event.GetId());
}

void CQVWorkspaceDesignFrame::MoveContent(int command) {
  if (view_ == nullptr) return;
  // Each step starts from the view's present offset: ID_MOVE_LEFT at (5, 0) gives (4, 0). An
  // unknown command returns before anything is stored.
  wxPoint offset = view_->GetBaseOffset();
  switch (command) {
    case ID_MOVE_LEFT:
      offset.x = Step(offset.x, -1);
      break;
    case ID_MOVE_RIGHT:
      offset.x = Step(offset.x, 1);
      break;
    case ID_MOVE_UP:
      offset.y = Step(offset.y, -1);
      break;
    case ID_MOVE_DOWN:
      offset.y = Step(offset.y, 1);
      break;
    case ID_RESTORE_ORIGIN:
      offset = wxPoint(0, 0);
      break;
    default:
      return;
  }
  // Both offsets are set before the view is laid out from them, and the edits are refreshed last.
  // In the engine panes SetContentOffset also records the offset in the layout, from where a pane
  // made anew gets it back.
  view_->SetContentOffset(offset);
  view_->SetBaseOffset(offset);
  view_->UpdatePositionAndSize();
  if (command == ID_MOVE_LEFT || command == ID_MOVE_RIGHT || command == ID_RESTORE_ORIGIN)
    view_->ShowBaseOffsetX();
  if (command == ID_MOVE_UP || command == ID_MOVE_DOWN || command == ID_RESTORE_ORIGIN)
    view_->ShowBaseOffsetY();
}

int CQVWorkspaceDesignFrame::ParseOffsetText(const wxString& typed) {
  wxString text = typed;
  text.Replace("px", "", false);
  // Trimming follows the removal of "px" because "12 px" leaves a space behind. Reading stops at
  // the first character that is no digit: "12.5" gives 12, "-7px" gives -7, and "abc" or "- 5"
  // gives 0.
  text.Trim(true).Trim(false);
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  // The magnitude, held at the int range's end for the sign.
  long long value = 0;
  // The negative limit is 2147483648, one more than INT_MAX, so it is formed in long long;
  // negating INT_MIN as an int would overflow.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Testing after each digit keeps value small enough for the next multiplication, however long
    // the text. "3000000000" is held at 2147483647.
    if (value > limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

void CQVWorkspaceDesignFrame::ApplyTypedOffset(int editId) {
  CQVWorkspaceDesignToolBar* bar = GetDesignToolBar();
  if (view_ == nullptr || bar == nullptr) return;
  CTBEdit* edit = editId == ID_OFFSET_X ? bar->editX : bar->editY;
  if (edit == nullptr) return;
  const int value = ParseOffsetText(edit->GetValue());
  if (editId == ID_OFFSET_X) {
    // Only x is replaced; y comes from the view. Typing 12 at (3, 8) gives (12, 8).
    const wxPoint offset(value, view_->GetBaseOffset().y);
    view_->SetContentOffset(offset);
    view_->SetBaseOffset(offset);
    view_->UpdatePositionAndSize();
    view_->ShowBaseOffsetX();
  } else {
    view_->SetBaseOffsetY(value);
  }
}

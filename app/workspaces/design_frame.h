#pragma once

// The frames of the Design workspace's panes. Each is a small CQVFrame: a
// title bar with a close button at its right end, a tool bar that moves the
// pane's content pixel by pixel (move buttons that repeat while held, X and
// Y edits that show and take the offset, restore origin, 2D scrolling),
// and the page view framed by rulers. CQVWorkspaceDesignFrame is the common
// base; the engine frame (design_browser_frame.h) adds the "Select
// browser" box, the image frame an Open button.
//
//   class CImageFrame : public CQVWorkspaceDesignFrame {
//     CImageFrame() { m_pViewClass = wxCLASSINFO(CImageView); }
//     bool Create(...) override {
//       if (!CQVWorkspaceDesignFrame::Create(...)) return false;   // close button, tips, rulers + view
//       return CreateTitleBar(caption) &&
//              CreateDesignToolBar(318, 319, 320, 7);   // labels / edits at 7-10
//     }
//   };
//
// Ownership: the frame owns its title bar and tool bar panes (CQVFrame), the
// close button and the rulers with the view inside them (child windows).
// The tool bar's press-and-hold repeat runs on a timer of the tool bar on
// the user-interface thread and reaches the view by WM_QV_NUDGE; it stops
// when the button is released or the tool bar goes.
//
// User-interface thread only.

#include <wx/combobox.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "app/controls/close_button.h"
#include "app/controls/qv_tool_bar.h"
#include "app/workspaces/qv_frame.h"

class CExToolTipCtrl;
class CQVDesignLayout;
class CQVRulers;
class CQVTitleBar;
class CQVView;
class CTBComboBox;
class CTBEdit;
class CTBStatic;
class ControlNotifyEvent;

// The close button over the title bar's right end, in the title bars'
// colours: the look's caption text (0x6E6464 when any of its components
// exceeds 200) on the caption face, lightened by 5 per component (each
// wrapping within 8 bits) while the current workspace shows its title bars.
class CQVWorkspaceDesignCloseButton : public CCloseButton {
 public:
  CQVWorkspaceDesignCloseButton(wxWindow* parent, wxWindowID id, const wxSize& size);
  void GetColors(std::uint32_t* text, std::uint32_t* back) const override;
  // The colours for a caption face and text (0x00BBGGRR) and the shown
  // state of the title bars.
  static void ColorsFor(std::uint32_t captionText, std::uint32_t captionFace, bool titleBarsShown,
                        std::uint32_t* text, std::uint32_t* back);
};

// The tool bar of a design frame. A left press on one of the four move
// buttons starts the repeat: after kHoldDelayMs, one WM_QV_NUDGE (LPARAM the
// direction: 0 left, 1 right, 2 up, 3 down) to the frame's view per
// kRepeatMs while the button stays down, counted from the press on the
// bar's clock; the release stops it. The click itself still produces the
// button's command, so a click shorter than the delay moves one pixel.
class CQVWorkspaceDesignToolBar : public CQVToolBar {
 public:
  static constexpr int kHoldDelayMs = 400;
  static constexpr int kRepeatMs = 10;

  // Milliseconds on any steady scale.
  using Clock = std::function<long long()>;

  CQVWorkspaceDesignToolBar();
  ~CQVWorkspaceDesignToolBar() override;

  // 1 while the left button is down on the bar.
  int IsPressed() const { return pressed_; }
  // The direction repeated while held; -1 when no repeat runs.
  int GetRepeatDirection() const { return direction_; }
  // The clock the repeat counts on (a steady clock by default); tests
  // drive their own.
  void SetClock(Clock clock);
  // One tick of the repeat timer: sends the nudges due by the clock since
  // the press that have not been sent yet. Nothing without a repeat.
  void RepeatTick();
  // The timer that calls RepeatTick (running while a repeat runs).
  const wxTimer& GetRepeatTimer() const { return timer_; }

  // The controls placed into the bar by its frame; null until placed.
  CTBComboBox* combo = nullptr;
  CTBStatic* labelX = nullptr;
  CTBStatic* labelY = nullptr;
  CTBEdit* editX = nullptr;
  CTBEdit* editY = nullptr;

 private:
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnNotify(ControlNotifyEvent& event);
  void OnTimer(wxTimerEvent& event);
  void StopRepeat();

  int pressed_ = 0;
  int direction_ = -1;
  long long pressTime_ = 0;
  long long sent_ = 0;
  Clock clock_;
  wxTimer timer_;
};

class CQVWorkspaceDesignFrame : public CQVFrame {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesignFrame);

 public:
  // Commands of the tool bars and the panes' menus.
  static constexpr int ID_CLOSE_BUTTON = 8;  // IDCLOSE
  static constexpr int ID_OPEN = 57601;
  static constexpr int ID_MOVE_LEFT = 32946;
  static constexpr int ID_MOVE_RIGHT = 32947;
  static constexpr int ID_MOVE_UP = 32948;
  static constexpr int ID_MOVE_DOWN = 32949;
  static constexpr int ID_RESTORE_ORIGIN = 32950;
  static constexpr int ID_2D_SCROLLING = 32956;
  static constexpr int ID_OFFSET_X = 32958;
  static constexpr int ID_OFFSET_Y = 32959;
  static constexpr int ID_LABEL_X = 32960;
  static constexpr int ID_LABEL_Y = 32961;
  static constexpr int ID_SELECT_BROWSER = 32962;
  static constexpr int ID_CLOSE_PANE = 32900;
  static constexpr int ID_HIDE_TOOLBARS = 32970;
  static constexpr int kTitleBarId = 0xE8FD - 0x8000;
  // The window id of a tool-bar control (box, labels, edits) of a command
  // id: wx keeps window ids below 0x7FFF, so the control windows carry the
  // command id less 0x8000, as the program's other high ids do.
  static constexpr int WindowIdOf(int command) { return command - 0x8000; }
  // The close button: 16 x 13 pixels at the frame's top right corner.
  static constexpr int kCloseWidth = 16;
  static constexpr int kCloseHeight = 13;

  CQVWorkspaceDesignFrame();
  ~CQVWorkspaceDesignFrame() override;

  // The frame's window, its close button and tooltip, then the rulers with
  // a view of m_pViewClass inside. False when a window cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Binds a frame just made in a cell of the Design workspace to that
  // workspace: the engine frame takes its engine from the layout's entry of
  // the cell, the image frame overrides it with its Attach (key, layout).
  // The Design workspace calls it on every frame it creates, by this base,
  // so it needs no frame class at link time. Nothing in the base.
  virtual void AttachToWorkspace(const CQVWorkspaceKey& key, CQVDesignLayout* layout, int cell);

  // The X (Y) edit's text.
  void SetToolBarText1(const wxString& text) override;
  void SetToolBarText2(const wxString& text) override;

  // The view made inside the rulers; null before Create.
  CQVView* GetView() const { return view_; }
  CQVRulers* GetRulers() const { return rulers_; }
  CQVTitleBar* GetTitleBar() const;
  CQVWorkspaceDesignToolBar* GetDesignToolBar() const;
  CQVWorkspaceDesignCloseButton* GetCloseButton() const { return close_; }
  CExToolTipCtrl* GetToolTips() const { return tips_.get(); }

  // Moves the view's content as the command says (move left, right, up,
  // down by one pixel, restore origin); the edits show the new offset.
  void MoveContent(int command);
  // Takes the offset typed into the X or Y edit: "px" (first, exact case)
  // removed, white space trimmed, the leading decimal integer (0 without
  // digits, clamped to the int range).
  void ApplyTypedOffset(int editId);
  // The leading decimal integer of an edit's text as ApplyTypedOffset reads
  // it.
  static int ParseOffsetText(const wxString& text);

  // The "Select browser" box of the engine frames' tool bars: a drop-down
  // list of fixed items, 140 pixels wide.
  static constexpr long kBoxStyle = wxCB_READONLY;
  static constexpr int kBoxWidth = 140;
  // The engine frames' bar: the label "X:" after the box, the four moves and
  // a separator.
  static constexpr int kBrowserLabelXIndex = 6;
  // The height of every design frame's tool bar: that of the engine
  // frames' bar, whose box is the tallest control any of the bars holds
  // (the toolkit's combo boxes go no lower). The image frame's bar, without
  // the box, is as tall, so that the rulers and pages of panes side by side
  // start at the same row. Measured once, on a hidden bar made in parent.
  static int GetToolBarHeight(wxWindow* parent);

 protected:
  // The rulers with the view of m_pViewClass, as the frame's main pane.
  bool OnCreateClient() override;
  // The title bar docked at the top, made as a child with kTitleBarId and
  // the caption.
  bool CreateTitleBar(const wxString& caption);
  // The tool bar from the resources (12 x 12 images), with the labels "X:"
  // and "Y:" at labelXIndex and labelXIndex + 2 and the edits after each,
  // both reading "0", and with the "Select browser" box at position 0 when
  // withBox is set; GetToolBarHeight high.
  bool CreateDesignToolBar(unsigned int id96, unsigned int id120, unsigned int idLarge, int labelXIndex,
                           bool withBox = false);

 private:
  // Puts the labels, the edits and (withBox) the box into a bar made from a
  // resource; false when a control cannot be placed.
  static bool FillToolBar(CQVWorkspaceDesignToolBar& bar, int labelXIndex, bool withBox);
  // The close button at the top right corner with its tooltip (made anew
  // when called again).
  void CreateCloseButton();
  void OnSize(wxSizeEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnClose(wxCommandEvent& event);
  // A command (or its state) of the view's, given to the view.
  void OnViewCommand(wxCommandEvent& event);

  CQVView* view_ = nullptr;
  CQVRulers* rulers_ = nullptr;
  CQVWorkspaceDesignCloseButton* close_ = nullptr;
  std::unique_ptr<CExToolTipCtrl> tips_;
};

#pragma once

// The CSS tab of the web tool pane: one style sheet of the background
// document at a time, chosen in the bar's box, shown as the rule tree or,
// in edit mode, as plain text.
//
// In edit mode the text is sent to every engine of the workspace five
// times a second when it changed (the background document stays as it
// was); leaving edit mode, or leaving the CSS tab in it, rebuilds the
// document's sheets from the texts edited. Each sheet keeps its edited
// text while another one is shown. Save As writes the shown sheet (the
// text as typed in edit mode) in the sheet's charset.
//
//   frame->AttachController(controller);
//   frame->FillStyleSheets();           // the document has loaded
//   frame->SelectStyleSheet(sheet);     // the Style tab's link
//
// Usage values: "webtool_css_edit_mode_n", "webtool_css_standard_mode_n",
// "webtool_css_save_as_n".
//
// User-interface thread only.

#include <wx/timer.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"
#include "halcyne/css/css_manipulator.h"

class CQVToolBar;
class CQVWebToolController;
class CQVWebToolCssEditView;
class CQVWebToolCssTreeView;
class CTBComboBox;
class wxTimerEvent;
class wxUpdateUIEvent;

namespace css {
class CssStyleSheet;
}

// The CSS tab's commands and its box's slot.
constexpr int ID_WEBTOOL_CSS_EDIT_MODE = 32917;
constexpr int ID_WEBTOOL_CSS_SELECT_DOCUMENT = 32963;
constexpr int ID_WEBTOOL_CSS_SAVE_AS = 57604;

class CQVWebToolCssFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolCssFrame);

 public:
  // The period of the edit-mode tick.
  static constexpr int kEditTimerId = 100;
  static constexpr int kEditPeriodMs = 200;

  CQVWebToolCssFrame();
  ~CQVWebToolCssFrame() override;

  // The frame, its two views (the tree active, the editor hidden), its bar
  // and the box (disabled); false when one of them cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void AttachController(CQVWebToolController* controller);

  // Lists the document's sheets anew, the first one shown; edited texts
  // are forgotten. No sheet: the tree says "Document loading failed.".
  void FillStyleSheets();
  // Lists them again after a change of the document's CSS, the current
  // sheet chosen when still listed (else the first), its tree rebuilt;
  // edited texts and the editor's text stay.
  void RefillStyleSheets();
  // No sheet: the box empty and disabled, the tree loading, the editor
  // emptied and disabled, edited texts forgotten.
  void Clear();
  // After a failed load: as Clear, with the tree's message state.
  void ResetForText();
  // Rebuilds the document's sheets from the texts edited in edit mode
  // (the tree emptied first, its history too). With nothing edited, a
  // refill unless noRefill.
  void CommitEditedStyleSheets(bool noRefill);
  // Shows sheet when the box lists it; otherwise nothing changes.
  void SelectStyleSheet(css::CssStyleSheet* sheet);
  // The rule tree built anew for the current sheet (its history emptied).
  void RebuildTree();
  // Shows the box's chosen sheet in the current mode.
  void ShowSelectedStyleSheet();

  // Edit mode on (the tree's open edit committed first) or off (the
  // edited texts written back).
  void OnEditMode();
  bool IsTextMode() const { return m_nEditMode != 0; }
  // One tick of edit mode: a changed text goes to every engine and is kept
  // as the sheet's edited text. A tick after which the editor reports no
  // change costs next to nothing; a changed one reads the text once, in
  // place, and keeps that one copy as both the baseline and the edited text.
  void ApplyEditedText();

  // The name Save As proposes: the sheet's own file name (a <style>
  // block's: after its page), as style_sheet_file_name.h makes it.
  wxString ProposedFileName() const;
  // Writes the shown sheet to path (edit mode: the editor's text) in the
  // sheet's charset, replacing the file whole and keeping its mode. False
  // with the reason in error when nothing was written: the file stays as
  // it was. Counts "webtool_css_save_as_n".
  bool SaveStyleSheetAs(const wxString& path, wxString& error);
  // Save As with the file dialog, opened in SaveAsDialogFolder; a failure
  // shows a notice.
  void OnFileSaveAs();
  // The folder the Save As dialog opens in: the last sheet saved's while
  // it is there, else the home folder (the editor's rule, SaveAsFolder).
  wxString SaveAsDialogFolder() const;

  // Undo and Redo of the tree's history (an open edit committed first).
  void OnEditUndo();
  void OnEditRedo();
  // The same for the Style tab (the tree's history whatever the mode). A
  // history the shown sheet outgrew (changed elsewhere, as by the Style
  // tab) is not replayed: the tree is built anew, its history empty, with
  // a notice (CQVWebToolCssTreeView::Undo).
  void UndoTree();
  void RedoTree();

  CQVWebToolCssTreeView* GetTreeView() const { return m_pTreeView; }
  CQVWebToolCssEditView* GetEditView() const { return m_pEditView; }
  CTBComboBox* GetStyleSheetBox() const { return m_pStyleSheetBox; }
  CQVToolBar* GetToolBar() const { return m_pToolBar; }
  css::CssStyleSheet* GetCurrentStyleSheet() const { return m_pCurrentSheet; }
  bool IsEditTimerRunning() const { return m_editTimer.IsRunning(); }
  // A text as the editor holds it (UTF-8), shared between the baseline and
  // the edited texts.
  using EditedText = std::shared_ptr<const std::string>;
  // The texts edited in edit mode and not yet written back, by sheet.
  const std::unordered_map<css::CssStyleSheet*, EditedText>& GetEditedTexts() const { return m_editedTexts; }

 protected:
  void PlaceWindows() override;
  bool OnCreateClient() override;

 private:
  // Lists the document's sheets into the box; false when listing threw
  // (the entries added before stay). The entry of select gets chosen.
  bool ListStyleSheets(css::CssStyleSheet* select);
  void EmptyBox();
  void OnSelectDocument();
  void OnTimer(wxTimerEvent& event);
  void OnUpdateEditMode(wxUpdateUIEvent& event);
  void OnUpdateUndo(wxUpdateUIEvent& event);
  void OnUpdateRedo(wxUpdateUIEvent& event);
  void OnUpdateSaveAs(wxUpdateUIEvent& event);
  wxString TextToSave() const;
  // The editor's text, just loaded, as the baseline.
  void TakeBaseline();

  CQVWebToolCssTreeView* m_pTreeView = nullptr;
  CQVWebToolCssEditView* m_pEditView = nullptr;
  CQVToolBar* m_pToolBar = nullptr;
  CTBComboBox* m_pStyleSheetBox = nullptr;
  css::CssStyleSheet* m_pCurrentSheet = nullptr;
  int m_nEditMode = 0;
  // The text last applied (or loaded), and the editor's change count then:
  // while the count stays, the text is the baseline without a look at it.
  EditedText m_pBaseline;
  unsigned long m_nBaselineChange = 0;
  std::unordered_map<css::CssStyleSheet*, EditedText> m_editedTexts;
  CQVWebToolController* m_pController = nullptr;
  // The listed sheets, alive while the box points at them.
  css::CssStyleSheetList m_sheets;
  wxTimer m_editTimer;
  // Where the last sheet was saved; empty before the first save.
  wxString m_strLastSavedPath;
};

// The CSS tab's view: hosts the CSS frame.
class CQVWebToolCssViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolCssViewFrame);

 public:
  CQVWebToolCssViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolCssFrame); }
};

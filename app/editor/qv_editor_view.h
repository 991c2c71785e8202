#pragma once

// One document tab of the source editor: an editing view (CEditorView) that
// knows its file's path and its document name (the tab's caption), shows
// the path in the editor window's title and the modified state in its
// caption ("  * name  " while modified), and runs Save, Save As, Save All,
// Save and Refresh, Close and Show in Browser. Every document is coloured
// as HTML, whatever its extension.
//
// Saving never loses the user's text: a Save As cancelled or a save that
// failed answers false, so a close that asked for it stops (QueryClose,
// CQVEditorTabbedView::CloseAll).
//
// User-interface thread only.

#include "app/editor/editor_view.h"
#include "app/editor/save_as_request.h"

class CQVEditorTabbedView;

class CQVEditorView : public CEditorView {
  wxDECLARE_DYNAMIC_CLASS(CQVEditorView);

 public:
  CQVEditorView();
  ~CQVEditorView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void OnModifiedChanged(bool modified) override;
  // Has the window build its encoding menus again for the new bytes.
  void OnRawBytesChanged() override;
  void OnActivateView(bool activate, CView* activated, CView* deactivated) override;
  void ShowContextMenu(const wxPoint& screen) override;

  // A Ctrl+letter key of the editor's table (Select All, Copy, Find,
  // Replace, New, Open, Print, Save, Paste, Cut, Redo, Undo): the command
  // goes to this view and the answer is true; any other key false.
  virtual bool TranslateShortcut(wxKeyEvent& event);

  void SetTabView(CQVEditorTabbedView* tabs) { tabView_ = tabs; }
  CQVEditorTabbedView* GetTabView() const { return tabView_; }
  const wxString& GetPath() const { return path_; }
  const wxString& GetDocumentName() const { return documentName_; }
  void SetDocumentName(const wxString& name) { documentName_ = name; }

  // Loads the file; on success the path and the document name become path
  // and caption. False (both unchanged) when it could not be read; error
  // says why when it could not be opened.
  bool OpenFile(CQVEditorTabbedView* tabs, const wxString& path, const wxString& caption,
                std::error_code* error = nullptr);

  // Save: to the path, or Save As without one. Whether it was saved.
  bool Save();
  // Save with a charset: to the path, or Save As with it.
  bool SaveWithEncoding(const std::wstring& encoding);
  // The save dialog (titled, in the file's folder, offering its name:
  // MakeSaveAsRequest); on OK the document is written there and, only when
  // that worked, takes the path and the file's name. False when cancelled
  // or failed.
  bool SaveAs();
  bool SaveAsWithEncoding(const std::wstring& encoding);
  // Asks "Save changes made to ...?" when modified: Yes saves (false when
  // the save did not happen), No answers true, Cancel false.
  bool QueryClose();

  // Whether Show in Browser can run: a path, and a browser view in the
  // main window's current workspace.
  bool CanShowInBrowser() const;

  // The caption the tab shows: "  name  ", "  * name  " while modified.
  wxString MakeCaption() const;
  // The frame's title for this view: "Editor", or "Editor - [path]".
  wxString MakeFrameTitle() const;

  // What this tab's Save As dialog shows (the home folder when the tab has
  // no folder of its own).
  SaveAsRequest MakeSaveAsDialogRequest() const;

  // How the save dialog is run (tests replace it): true and the chosen
  // path on OK. Null: the platform's dialog.
  using SaveDialogRunner = bool (*)(wxWindow* owner, const SaveAsRequest& request, wxString& path);
  static void SetSaveDialogRunner(SaveDialogRunner runner);

 private:
  void OnCommand(wxCommandEvent& event);
  bool SaveAsWith(const std::wstring* encoding);
  void UpdateFrameTitle();
  void ShowInBrowser();

  CQVEditorTabbedView* tabView_ = nullptr;
  wxString path_;
  wxString documentName_;
};

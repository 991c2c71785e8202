#pragma once

// The source editor window's one view: a tab per document (CQVEditorView),
// made for new, opened and handed-over documents, closed with the save
// question, saved one by one or all at once, and asked by the window
// whether it may close. Tab captions are the document names with two spaces
// on each side. When the active tab changes, the window hears
// WM_QV_EDITORUPDATEMENUS (posted, after the switch) and builds its
// encoding menus again.
//
// Every tab can be reached however many there are: when the tabs do not
// fit, the strip shows scroll buttons, and its list button lists every tab;
// the active tab is kept in view whenever it changes and whenever the
// strip's width does.
//
//   tabs->NewDocument();                              // "Untitled1"
//   tabs->OpenDocument("/site/index.html", "index.html");
//   if (!tabs->CloseAll()) return;                    // the user kept the window
//
// User-interface thread only.

#include <string>

#include "app/controls/tabbed_view.h"

class CQVEditorView;

class CQVEditorTabbedView : public CTabbedView {
  wxDECLARE_DYNAMIC_CLASS(CQVEditorTabbedView);

 public:
  CQVEditorTabbedView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void OnActiveViewChanged(CView* view) override;
  void OnActiveTabChanged(int tab) override;
  // The save question of the tab's view; on anything but Cancel the tab
  // goes, and a tab that was not the active one leaves the active one
  // active.
  void CloseTab(int tab) override;

  // A new empty tab "Untitled<n>" (n counts from 1, and again from 1 once
  // the last tab closed), active and with the keyboard.
  void NewDocument();
  // A tab captioned name, active, with the file loaded; a file that cannot
  // be read leaves the tab empty and untitled after a box that names the
  // file and the reason.
  void OpenDocument(const wxString& path, const wxString& name);
  // The open dialog, then OpenDocument with the choice.
  void OpenDocumentDialog();
  // A tab without a path captioned caption, filled with the bytes decoded
  // with charset (empty: UTF-8).
  void OpenFromBytes(const std::string& bytes, const std::wstring& charset, const wxString& caption);

  // Saves every tab in order (to its path, or through Save As); a save that
  // fails or is cancelled does not stop the others.
  void SaveAll();
  // Asks for every modified tab in order: Yes saves it (a save that fails
  // or a Save As cancelled answers false: the window stays), No goes on,
  // Cancel answers false. No tab closes here.
  bool CloseAll();
  // The frame's encoding commands.
  void ReopenActiveWithEncoding(const std::wstring& charset);
  void SaveActiveWithEncoding(const std::wstring& charset);
  void SaveAllWithEncoding(const std::wstring& charset);

  // The caption of view's tab becomes name padded (with "* " while the
  // view is modified).
  void RefreshTabCaption(CQVEditorView* view, const wxString& name);
  // Line numbers in every tab as the general setting says.
  void ApplyLineNumbers();

  // Removes the tab (its view goes with it); without tabs left, the
  // untitled count starts again and this view becomes the frame's active
  // view.
  void RemoveTab(int tab);

  // Makes tab active and gives its text the keyboard.
  void ActivateTab(int tab);

  int GetTabCount() const;
  int FindTab(const CQVEditorView* view) const;
  CQVEditorView* GetEditorView(int tab) const;
  CQVEditorView* GetActiveEditorView() const;

  // How the open dialog is run (tests replace it): true and the chosen path
  // on OK. Null: the platform's dialog.
  using OpenDialogRunner = bool (*)(wxWindow* owner, wxString& path);
  static void SetOpenDialogRunner(OpenDialogRunner runner);

 private:
  // A new active tab with a view that knows this tab view; null when it
  // could not be made.
  CQVEditorView* AddDocumentTab(const wxString& name);
  // Scrolls the strip so that the whole active tab shows.
  void KeepActiveTabInView();

  int untitled_ = 1;
};

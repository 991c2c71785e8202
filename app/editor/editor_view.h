#pragma once

// The text view with HTML colouring on which the source editor's tabs and
// the validator's source views are built. Besides the text it keeps the raw
// bytes it was filled from and the name of the charset (the "encoding",
// a name the charset library knows, "UTF-8" at first) in which they are
// read and written, so that a file can be shown again under another
// charset and saved in its own charset or a new one.
//
//   auto* view = static_cast<CEditorView*>(CView::CreateByClass(wxCLASSINFO(CEditorView)));
//   view->Create(parent, wxID_ANY);
//   if (view->LoadFile(path)) ...                    // decoded with the page's own charset
//   view->ReinterpretWithEncoding(L"windows-1250");  // the same bytes, read again
//   view->SaveFileWithEncoding(path, L"UTF-8");      // later plain saves use UTF-8 too
//
// Every byte counts: a file is read whole, zero bytes included, and the text
// goes into the control by its length. A save writes the whole file in one
// step (editor_file.h); a save that fails, or a text the charset cannot
// hold, shows the error box, returns false and leaves the file and the
// view's state as they were. No byte-order mark is added by the view (the
// UTF-16 converters write their own).
//
// The bytes kept and the charset follow EditorContent's rules
// (editor_content.h): after a save they are the bytes just written, so a
// reading again under another charset reads what the file holds now. Every
// change of the kept bytes is heard by OnRawBytesChanged.
//
// The control's save point is the modified state: a load, a save and a
// reading again under another charset set it, and OnModifiedChanged hears
// every change of it.
//
// User-interface thread only.

#include <wx/fdrepdlg.h>

#include <memory>
#include <string>
#include <system_error>

#include "app/controls/ex_rich_edit_view.h"
#include "app/editor/editor_content.h"

class wxPrintData;
class wxPageSetupDialogData;

class CEditorView : public CExRichEditView {
  wxDECLARE_DYNAMIC_CLASS(CEditorView);

 public:
  CEditorView();
  ~CEditorView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The control's modified state changed. Empty here.
  virtual void OnModifiedChanged(bool modified);
  // Replaces the kept raw bytes (the charset stays).
  virtual void SetRawBytes(const std::string& bytes);
  // The kept bytes changed: a load, bytes handed over, a save, SetRawBytes.
  // Empty here.
  virtual void OnRawBytesChanged();
  // "UTF-8".
  virtual std::wstring GetDefaultEncoding() const;

  // The control's whole text.
  void GetText(wxString& out) const;
  std::wstring GetEncoding() const { return content_.encoding(); }
  const std::string& GetRawBytes() const { return content_.bytes(); }
  bool HasRawBytes() const { return content_.hasBytes(); }
  // Whether the text changed since the last load or save.
  bool IsModified() const;

  // Fills the view from bytes that were not read from a file: they are
  // kept, the encoding becomes encoding (the default one when empty, or
  // when the converters refuse it) and the decoded text replaces the
  // control's, unmodified.
  void SetContent(const std::string& bytes, const std::wstring& encoding);
  // Decodes the kept bytes again with encoding, which becomes the view's.
  // The text shown before stays in the undo history, so edits made since
  // the load come back with Undo. A charset the converters refuse changes
  // nothing, shows the error box and returns false.
  bool ReinterpretWithEncoding(const std::wstring& encoding);
  // Reads the file whole, keeps its bytes, detects its charset (a page's
  // declared one first; UTF-8 when detection fails or names a charset the
  // converters refuse) and shows it decoded. False without a message when
  // the file cannot be opened (openError then says why); false after the
  // error box when reading fails. The view keeps what it held on failure.
  bool LoadFile(const wxString& path, std::error_code* openError = nullptr);
  // Writes the text encoded in the view's charset (or encoding, which then
  // becomes the view's) over the file at path; the kept bytes become the
  // bytes written. False after the error box on any failure (nothing kept
  // changes then).
  bool SaveFile(const wxString& path);
  bool SaveFileWithEncoding(const wxString& path, const std::wstring& encoding);

  // Line numbers in the left margin.
  void SetLineNumbers(bool shown);
  bool HasLineNumbers() const;
  // Shows line (1-based) at the top third of the view with the caret at its
  // start.
  void GoToLine(int line);

  // The replace dialog (Replace, Replace All, Find Next), over the view.
  void ShowReplaceDialog();
  // Replaces every occurrence of what by with (match case and whole word as
  // the flags say, wxFR_*), as one undo step; how many were replaced.
  int ReplaceAll(const wxString& what, const wxString& with, int flags);

  // Printing over the control's range formatting: the platform's print
  // dialog, the preview window and the page setup dialog.
  void Print();
  void PrintPreview();
  void PageSetup();

 protected:
  // Encodes the text and writes it; encoding is the charset to use.
  bool WriteText(const wxString& path, const std::wstring& encoding);
  // Replaces the control's text by the UTF-8 text. With keepUndo the
  // replacement is one undo step; without, the undo history starts anew.
  void FillControl(const std::string& utf8, bool keepUndo);
  wxWindow* MessageOwner();

 private:
  void ApplyHtmlStyles();
  void OnSavePoint(wxStyledTextEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnReplaceDialog(wxFindDialogEvent& event);
  bool FindFromSelection(const wxString& what, int flags, bool fromSelectionStart);

  EditorContent content_;
  bool lineNumbers_ = false;
  wxFindReplaceData replaceData_;
  wxFindReplaceDialog* replaceDialog_ = nullptr;
  std::unique_ptr<wxPrintData> printData_;
  std::unique_ptr<wxPageSetupDialogData> pageSetup_;
};

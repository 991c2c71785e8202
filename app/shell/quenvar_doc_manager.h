#pragma once

// The document manager with the program's single-document template (string
// 128: CQuenvarDoc, CMainFrame, CQuenvarView), and the template's
// new-document path.
//
//   CQuenvarDocManager manager;                 // makes and adds the template
//   if (manager.OpenNewDocument() == nullptr) report(utl::LoadString(61700));
//   CMainFrame* frame = manager.GetMainFrame();
//
// OpenNewDocument is the path of the start and of ID_FILE_NEW (57600, Ctrl+N,
// which the main frame passes to its document manager): the first call
// makes the document, its view and through the view the main frame; later
// calls renew that document in place (same frame, same view). Both end with
// the main frame's ActivateFrame. The document is named "Untitled" (string
// 61443) and the frame's caption is "Untitled - Quenvar" (the document's
// name, " - ", the window title of string 128).
//
// Threads: the user-interface thread.

#include <wx/docview.h>
#include <wx/weakref.h>

#include <functional>

class CMainFrame;

class CQuenvarDocManager : public wxDocManager {
 public:
  // Makes (and creates) the main frame; null when it cannot be made.
  using FrameMaker = std::function<CMainFrame*(CQuenvarDocManager&)>;

  // The template's frame is a CMainFrame made with CMainFrame::Create.
  CQuenvarDocManager();
  // With another way of making the frame (tests).
  explicit CQuenvarDocManager(FrameMaker makeFrame);
  ~CQuenvarDocManager() override;

  // The new-document path (above). Null when the document or its frame
  // cannot be made; nothing is left then.
  wxDocument* OpenNewDocument();

  // The main frame while it exists.
  CMainFrame* GetMainFrame() const { return frame_.get(); }
  // Called by the view's creation: the main frame, made on the first call.
  CMainFrame* MakeMainFrame();

  // "Untitled".
  wxString MakeNewDocumentName() override;
  // "<document name> - Quenvar".
  wxString MakeFrameTitle(wxDocument* doc) override;

  // The window title of the template's string 128 ("Quenvar").
  static wxString GetWindowTitle();

 private:
  void OnFileNew(wxCommandEvent& event);

  FrameMaker makeFrame_;
  wxWeakRef<CMainFrame> frame_;
};

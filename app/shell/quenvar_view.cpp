/*
 * Connects the hidden view to the main frame: creating the view has the document manager make the
 * frame and keeps it with SetFrame, and a later change of the document's name reaches that same
 * frame through GetFrame to retitle it.
 */
#include "app/shell/quenvar_view.h"

#include "app/shell/main_frame.h"
#include "app/shell/quenvar_doc_manager.h"

CQuenvarView::CQuenvarView() = default;

bool CQuenvarView::OnCreate(wxDocument* doc, long) {
  auto* manager = dynamic_cast<CQuenvarDocManager*>(doc->GetDocumentManager());
  if (manager == nullptr) return false;
  CMainFrame* frame = manager->MakeMainFrame();
  if (frame == nullptr) return false;
  SetFrame(frame);
  return true;
}

void CQuenvarView::OnDraw(wxDC*) {}

void CQuenvarView::OnChangeFilename() {
  auto* manager = dynamic_cast<CQuenvarDocManager*>(GetDocumentManager());
  wxWindow* frame = GetFrame();
  if (manager == nullptr || frame == nullptr || GetDocument() == nullptr) return;
  frame->SetLabel(manager->MakeFrameTitle(GetDocument()));
}

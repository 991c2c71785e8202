/*
 * Ties one document template to a manager that opens at most one document. Opening a document
 * makes wx call the template's factories, and the view's creation is expected to call back into
 * MakeMainFrame, so the frame exists by the time OpenNewDocument activates it. The frame is held
 * only by a weak reference.
 */
#include "app/shell/quenvar_doc_manager.h"

#include <wx/tokenzr.h>

#include "app/shell/app_command_ids.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_doc.h"
#include "app/shell/quenvar_view.h"
#include "app/utl/string_table.h"

namespace {

// The template's string: window title, document name, new-file name,
// filter, extension, file type id and file type name, "\n" between them.
wxString TemplateField(int index) {
  // Empty fields are kept as tokens; otherwise a blank one would shift the index of every field
  // after it.
  wxStringTokenizer fields(utl::LoadString(IDR_MAINFRAME), "\n", wxTOKEN_RET_EMPTY_ALL);
  wxString field;
  // Index 3 takes four tokens and returns the fourth.
  for (int i = 0; i <= index && fields.HasMoreTokens(); ++i) field = fields.GetNextToken();
  return field;
}

// The single-document template of string 128.
class CQuenvarDocTemplate : public wxDocTemplate {
 public:
  explicit CQuenvarDocTemplate(wxDocManager* manager)
      : wxDocTemplate(manager, TemplateField(0), TemplateField(3), wxString(), TemplateField(4),
                      TemplateField(5), TemplateField(6), nullptr, nullptr, wxTEMPLATE_VISIBLE) {}

  // The template is given no class information for documents and views, so these overrides are
  // what make them.
  wxDocument* DoCreateDocument() override { return new CQuenvarDoc; }
  wxView* DoCreateView() override { return new CQuenvarView; }
};

CMainFrame* MakeCMainFrame(CQuenvarDocManager& manager) {
  auto* frame = new CMainFrame(&manager);
  if (!frame->Create()) {
    delete frame;
    return nullptr;
  }
  return frame;
}

}  // namespace

CQuenvarDocManager::CQuenvarDocManager() : CQuenvarDocManager(MakeCMainFrame) {}

CQuenvarDocManager::CQuenvarDocManager(FrameMaker makeFrame)
    : wxDocManager(0, false), makeFrame_(std::move(makeFrame)) {
  // The template adds itself to this manager and is deleted with it.
  new CQuenvarDocTemplate(this);
  SetMaxDocsOpen(1);
  Bind(wxEVT_MENU, &CQuenvarDocManager::OnFileNew, this, ID_FILE_NEW);
}

CQuenvarDocManager::~CQuenvarDocManager() = default;

wxDocument* CQuenvarDocManager::OpenNewDocument() {
  const wxDocVector documents = GetDocumentsVector();
  wxDocument* document = documents.empty() ? nullptr : documents.front();
  // A document whose frame has been destroyed is not renewed; CreateDocument runs instead, so that
  // a new view can make a new frame.
  if (document != nullptr && frame_ != nullptr) {
    if (!document->OnNewDocument()) return nullptr;
  } else {
    document = CreateDocument(wxString(), wxDOC_NEW);
    // A document alone is not enough: without a frame there is nothing to activate.
    if (document == nullptr || frame_ == nullptr) return nullptr;
  }
  frame_->ActivateFrame();
  return document;
}

CMainFrame* CQuenvarDocManager::MakeMainFrame() {
  // The weak reference turns null when the frame is destroyed, so a later call makes another one.
  if (frame_ == nullptr) frame_ = makeFrame_(*this);
  return frame_.get();
}

wxString CQuenvarDocManager::MakeNewDocumentName() {
  return utl::LoadString(61443);
}

wxString CQuenvarDocManager::MakeFrameTitle(wxDocument* doc) {
  const wxString title = GetWindowTitle();
  if (doc == nullptr) return title;
  return doc->GetUserReadableName() + " - " + title;
}

wxString CQuenvarDocManager::GetWindowTitle() {
  return TemplateField(0);
}

void CQuenvarDocManager::OnFileNew(wxCommandEvent&) {
  OpenNewDocument();
}

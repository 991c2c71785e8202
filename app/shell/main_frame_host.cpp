/*
 * Carries requests from the workspaces and the source editor to the main window and the program's
 * shared objects. Commands and private messages go to the window held in main_, which this class
 * does not own; the frame's handlers do the work there. Settings, profile, engine and editor calls
 * look up the application-wide object on each call, so nothing is cached here. Page validation is
 * the one part with state of its own, kept in validation_ from construction to destruction.
 */
#include "app/shell/main_frame_host.h"

#include <wx/window.h>

#include "app/editor/editor_frame.h"
#include "app/editor/editor_language.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/qv_find_dialog.h"
#include "app/shell/qv_profile.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/spawn_program.h"
#include "app/webtools/web_tool.h"

namespace {

// The service's settings as the Options dialog's Workspace page keeps them.
PageValidationSettings ReadPageValidationSettings() {
  // A missing entry gives the default address and 0, so local pages are not validated unless the
  // profile holds a non-zero number.
  CQVProfile& profile = GetAppProfile();
  PageValidationSettings settings;
  settings.address =
      profile.GetProfileString(kValidatorSettingsSection, kValidatorAddressEntry, kDefaultValidatorAddress);
  settings.validateLocalPages =
      profile.GetProfileInt(kValidatorSettingsSection, kValidateLocalPagesEntry, 0) != 0;
  return settings;
}

}  // namespace

// An empty settings function is replaced by the profile reader before the validation is built, so
// the validation is handed a callable source either way.
CQVMainFrameHost::CQVMainFrameHost(wxWindow* main, CQVPageValidation::SettingsSource settings,
                                   ValidatorLimits validatorLimits)
    : main_(main),
      validation_(std::make_unique<CQVPageValidation>(
          main,
          settings ? std::move(settings) : CQVPageValidation::SettingsSource(ReadPageValidationSettings),
          std::move(validatorLimits))) {}

CQVMainFrameHost::~CQVMainFrameHost() = default;

void CQVMainFrameHost::PostCommand(int id, int value) {
  // Allocated on the heap because wxQueueEvent takes ownership and deletes the event after it is
  // handled; the caller returns before any handler runs.
  auto* command = new wxCommandEvent(wxEVT_MENU, id);
  command->SetEventObject(main_);
  command->SetInt(value);
  wxQueueEvent(main_, command);
}

void CQVMainFrameHost::RunCommand(int id) {
  // Handled before this call returns, unlike PostCommand, so the event can live on the stack.
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(main_);
  main_->ProcessWindowEvent(command);
}

void CQVMainFrameHost::CloseMainWindow() {
  // Closing waits for the event loop, so the calling handler can finish first. The lambda captures
  // the window rather than this, and so does not depend on the host still existing.
  wxWindow* main = main_;
  main->CallAfter([main] { main->Close(); });
}

void CQVMainFrameHost::ShowAddressText(const wxString& url) {
  utl::SendPrivateMessage(main_, utl::WM_QV_SETADDRESSTEXT, 0, utl::CopyOf(url));
}

void CQVMainFrameHost::SetTabCaption(std::int32_t tabKey, const wxString& url) {
  utl::SendPrivateMessage(main_, utl::WM_QV_SETTABCAPTION, static_cast<utl::WParam>(tabKey),
                          utl::CopyOf(url));
}

void CQVMainFrameHost::ImportToDesign(const wxString& url) {
  utl::SendPrivateMessage(main_, utl::WM_QV_IMPORTTODESIGN, 0, utl::CopyOf(url));
}

int CQVMainFrameHost::GetEngineCommandId(int engineIndex) {
  // Without this check the cast would turn -1 into the largest size_t value.
  if (engineIndex < 0) return 0;
  return static_cast<int>(BrowserCommandList::CommandOfIndex(static_cast<std::size_t>(engineIndex)));
}

wxString CQVMainFrameHost::GetEngineName(int engineIndex) {
  return GetPluginBrowserName(engineIndex);
}

wxString CQVMainFrameHost::GetProfileString(const wxString& section, const wxString& entry) {
  return GetAppProfile().GetProfileString(section, entry);
}

void CQVMainFrameHost::WriteProfileString(const wxString& section, const wxString& entry,
                                          const wxString& value) {
  GetAppProfile().WriteProfileString(section, entry, value);
}

bool CQVMainFrameHost::GetExternalEditor(wxString& program) {
  const GeneralSettings& settings = GetGeneralSettings();
  // On false, program keeps whatever the caller had in it.
  if (settings.ExternalEditor == 0) return false;
  program = settings.ExternalEditorPath;
  return true;
}

bool CQVMainFrameHost::StartExternalEditor(const wxString& program, const wxString& file) {
  return utl::SpawnProgram({program.utf8_string(), file.utf8_string()});
}

void CQVMainFrameHost::OpenFileInEditor(const wxString& path, const wxString& name) {
  EditorFrameHolder& holder = GetEditorFrameHolder();
  // The frame is read from the holder only after this call, and the file is dropped if there is
  // still no frame or tabbed view.
  CQVEditorFrame::ShowEditor(holder);
  if (holder.frame != nullptr && holder.frame->GetTabbedView() != nullptr)
    holder.frame->GetTabbedView()->OpenDocument(path, name);
}

void CQVMainFrameHost::OpenSourceInEditor(const std::string& bytes, const std::wstring& charset,
                                          const wxString& caption) {
  OpenInEditor(GetEditorFrameHolder(), bytes, charset, caption);
}

bool CQVMainFrameHost::GetEditorLineNumbers() {
  return GetGeneralSettings().EditorLineNumbers != 0;
}

std::int32_t CQVMainFrameHost::GetEditorLanguage() {
  // The leading :: picks the free function; unqualified, the name would find this method itself.
  return ::GetEditorLanguage().countryId;
}

bool CQVMainFrameHost::ReadProfileString(const wxString& section, const wxString& entry, wxString& value) {
  // The caller's value is overwritten even when the result is false, and an entry stored as empty
  // text counts as absent.
  value = GetAppProfile().GetProfileString(section, entry);
  return !value.empty();
}

IQVWebToolPane* CQVMainFrameHost::CreateWebToolPane(wxWindow* parent, CQVContext::Impl::Data* designRecord,
                                                    CQVBrowserViewList* list) {
  InstallWebTreeFindDialog();
  auto* pane = new CQVWebTool;
  // A pane that fails to create is deleted here, so the caller receives either a created pane or
  // null.
  if (!pane->Create(parent, designRecord, list)) {
    delete pane;
    return nullptr;
  }
  return pane;
}

void CQVMainFrameHost::StartPageValidation(const CQVWorkspaceKey& key, const wxString& url) {
  validation_->StartPageValidation(key, url);
}

void CQVMainFrameHost::StopPageValidation() {
  validation_->Stop();
}

/*
 * Forwards each modified-file report as a private message whose lParam borrows the path, uncopied.
 */
#include "app/utl/qv_directory_listener.h"

#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"

void CQVDirectoryListener::OnFileModified(const wxString& path) {
  utl::SendPrivateMessage(window_, utl::WM_QV_DIRECTORYCHANGED, 0, reinterpret_cast<std::intptr_t>(&path));
}

#pragma once

// Numbers of the main frame's private messages (sent or posted with
// app/utl/private_message.h). Their payloads and handlers belong to the main
// frame; the utilities name the two they send.

namespace utl {

constexpr unsigned int WM_QV_FOCUSADDRESSBAR = 0x560;
constexpr unsigned int WM_QV_SETADDRESSTEXT = 0x570;
constexpr unsigned int WM_QV_SETTABCAPTION = 0x590;
constexpr unsigned int WM_QV_VALIDATIONSTATE = 0x600;
// A watched project folder changed; payload not read.
constexpr unsigned int WM_QV_DIRECTORYCHANGED = 0x630;
constexpr unsigned int WM_QV_HOMEPAGECHANGED = 0x640;
// A second start handed its address over (utl::InstanceChecker).
constexpr unsigned int WM_QV_OPENCOMMANDLINE = 0x650;
constexpr unsigned int WM_QV_PROJECTSCHANGED = 0x660;
constexpr unsigned int WM_QV_IMPORTTODESIGN = 0x670;
constexpr unsigned int WM_QV_SETWORKSPACEMODE = 0x930;
constexpr unsigned int WM_QV_WORKSPACECHANGED = 0x950;

}  // namespace utl

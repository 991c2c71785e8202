#pragma once

// A window that takes key messages before they are dispatched: the main
// frame's shortcuts and the View workspace's engine tabs. Key presses reach
// it by two roads, each press by one of them: the program's own keys (wx key
// events of its windows) and the keys typed inside an engine, which the
// browser views turn into the engine key messages and offer to each parent
// window in turn, on the user-interface thread, until one takes it.
//
//   // in a browser view, for an engine key event:
//   const int keys[3] = {ctrl, alt, shift};
//   for (wxWindow* w = this; w != nullptr; w = w->GetParent())
//     if (auto* h = dynamic_cast<IQVKeyMessageHandler*>(w); h && h->PreTranslateKeyMessage(m, vk, keys))
//     break;
//
// Threads: the user-interface thread.

// The program's own key messages.
constexpr unsigned int WM_KEYDOWN = 0x100;
constexpr unsigned int WM_KEYUP = 0x101;
constexpr unsigned int WM_SYSKEYDOWN = 0x104;
constexpr unsigned int WM_SYSKEYUP = 0x105;
// The engine key messages: a key typed inside an engine, down or up, with
// the system-key context (Alt held, or F10) or without it.
constexpr unsigned int WM_QV_ENGINE_SYSKEYDOWN = 0xA00;
constexpr unsigned int WM_QV_ENGINE_SYSKEYUP = 0xA01;
constexpr unsigned int WM_QV_ENGINE_KEYDOWN = 0xA02;
constexpr unsigned int WM_QV_ENGINE_KEYUP = 0xA03;

class IQVKeyMessageHandler {
 public:
  virtual ~IQVKeyMessageHandler() = default;
  // message: one of the messages above; virtualKey: the Windows virtual-key
  // number; keys: {Ctrl down, Alt down, Shift down}, non-zero = down, as the
  // engine reported them (zeros for the program's own keys, whose state the
  // handler reads itself). True when the key was used up here.
  virtual bool PreTranslateKeyMessage(unsigned int message, int virtualKey, const int keys[3]) = 0;

 protected:
  IQVKeyMessageHandler() = default;
  IQVKeyMessageHandler(const IQVKeyMessageHandler&) = default;
  IQVKeyMessageHandler& operator=(const IQVKeyMessageHandler&) = default;
};

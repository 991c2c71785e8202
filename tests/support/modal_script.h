#pragma once

// A test's steps inside modal loops: message boxes, dialogs and file
// choosers run loops of their own, so what the test does inside them runs
// from a timer. Steps run one after another: each waits until its window is
// the active top-level window and mapped, then acts on it; an action that
// answers false has not acted yet and runs again on the next tick. A step
// not done within its bound (30 s) is a failure and presses Escape, so that
// a failing test ends instead of waiting for a person.
//
//   qv_test::modal_script script({{"Quenvar", [](GtkWindow*) { return qv_test::xdo("key Return"); }}});
//   frame->AskSomething();                    // returns once the box is answered
//   EXPECT_TRUE(script.finished());
//
// A step names its window by title, or by a test of its own (a file chooser
// whose title is the toolkit's). shown_menu finds an open pop-up menu.
//
// User-interface thread only; the script lives until its loops have ended.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/xdo.h"

namespace qv_test {

// The active top-level GTK window that passes is, or null.
inline GtkWindow* active_window(const std::function<bool(GtkWindow*)>& is) {
  GtkWindow* active = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at != nullptr; at = at->next) {
    GtkWindow* window = GTK_WINDOW(at->data);
    if (gtk_window_is_active(window) && is(window)) active = window;
  }
  g_list_free(windows);
  return active;
}

// The active top-level GTK window, when its title is title.
inline GtkWindow* active_window(const std::string& title) {
  return active_window([&](GtkWindow* window) {
    const char* name = gtk_window_get_title(window);
    return name != nullptr && title == name;
  });
}

// The pop-up menu shown now, its window on the screen (none: an empty
// rectangle).
inline wxRect shown_menu() {
  wxRect shown;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at != nullptr; at = at->next) {
    GtkWidget* window = GTK_WIDGET(at->data);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP ||
        !gtk_widget_get_mapped(window) || child == nullptr || !GTK_IS_MENU(child))
      continue;
    GdkWindow* gdk = gtk_widget_get_window(window);
    gdk_window_get_origin(gdk, &shown.x, &shown.y);
    shown.width = gdk_window_get_width(gdk);
    shown.height = gdk_window_get_height(gdk);
  }
  g_list_free(windows);
  return shown;
}

// A real click on the middle of a dialog's widget (null: false).
inline bool click_widget(GtkWidget* widget) {
  if (widget == nullptr) return false;
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
  return xdo(pointer_to(x + area.x + area.width / 2, y + area.y + area.height / 2) + " click 1");
}

// A real click on a dialog's button of the response.
inline bool click_response(GtkWindow* dialog, int response) {
  return click_widget(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response));
}

class modal_script : public wxTimer {
 public:
  struct Step {
    // A step on the window of the title.
    Step(std::string title, std::function<bool(GtkWindow*)> action)
        : title(std::move(title)), action(std::move(action)) {}
    // A step on the window that passes is, named for failure messages.
    Step(std::string name, std::function<bool(GtkWindow*)> is, std::function<bool(GtkWindow*)> action)
        : title(std::move(name)), action(std::move(action)), is(std::move(is)) {}

    std::string title;
    std::function<bool(GtkWindow*)> action;
    std::function<bool(GtkWindow*)> is;
  };

  static constexpr std::chrono::seconds kStepBound{30};
  static constexpr int kTickMs = 30;

  explicit modal_script(std::vector<Step> steps) : steps_(std::move(steps)) {
    since_ = std::chrono::steady_clock::now();
    Start(kTickMs);
  }

  // Steps done so far.
  std::size_t done = 0;
  bool finished() const { return done == steps_.size(); }

  void Notify() override {
    if (finished()) {
      Stop();
      return;
    }
    const Step& step = steps_[done];
    if (std::chrono::steady_clock::now() - since_ > kStepBound) {
      ADD_FAILURE() << "step " << done << " (" << step.title << ") did not happen";
      since_ = std::chrono::steady_clock::now();
      xdo("key Escape");
      return;
    }
    GtkWindow* window = step.is ? active_window(step.is) : active_window(step.title);
    if (window == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(window))) return;
    if (!step.action(window)) return;
    ++done;
    since_ = std::chrono::steady_clock::now();
  }

 private:
  std::vector<Step> steps_;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace qv_test

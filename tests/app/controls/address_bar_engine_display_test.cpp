// The address bar beside a real engine browser (the test engine in the real
// plugrun, embedded through the engine library into a GtkFixed held by a
// wxNativeWindow): Enter gives the keyboard back to the engine's socket, so
// the next key typed reaches the engine.
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <wx/nativewin.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>
#include <string>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/browser.h"
#include "engine/embedding_window.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"

#include "app/controls/control_ids.h"
#include "app/controls/ribbon_address_bar.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// The first report of virtual key vk going down; -1 when none.
bool KeyWentDown(const qv_test::recording_listener& listener, unsigned vk) {
  const std::string prefix = "key " + std::to_string(vk) + " ";
  for (const std::string& call : listener.calls()) {
    if (call.compare(0, prefix.size(), prefix) == 0 &&
        (std::stol(call.substr(prefix.size())) & 0x300) == 0x100)
      return true;
  }
  return false;
}

class AddressBarEngineTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    qv_test::install_folder::set_entries({""});
    manager_ = std::make_unique<qvengine::IpPluginManager>(qv_test::install_folder::environment());
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0);

    frame_ = NewFrame(wxSize(640, 400));
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* strip = new wxPanel(frame_, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    bar_ = new CRibbonAddressBar(strip, ID_ADDRESS_BAR, 400);
    row->Add(bar_, 0, wxALL, 4);
    strip->SetSizer(row);
    // A GTK widget put straight into a wx window stays 1 x 1 pixels: the
    // browser lives in a GtkFixed that a wxNativeWindow holds.
    fixed_ = gtk_fixed_new();
    gtk_widget_show(fixed_);
    auto* native = new wxNativeWindow(frame_, wxID_ANY, fixed_);
    native->SetMinSize(wxSize(400, 260));
    column->Add(strip, 0, wxEXPAND);
    column->Add(native, 1, wxEXPAND);
    frame_->SetSizer(column);
    frame_->Layout();
    ShowActive(frame_);
    if (HasFatalFailure()) return;

    provider_->create_browser(fixed_, {0, 0, 400, 260}, listener_, browser_);
    ASSERT_TRUE(Pump([&] { return !listener_->calls().empty(); }, std::chrono::milliseconds(20000)));
    ASSERT_EQ(listener_->calls().front(), "ready window");
    window_ = provider_->embedding_window_of(browser_.browser_id());
    ASSERT_TRUE(window_);
    socket_ = window_->widget();
    ASSERT_TRUE(Pump([&] {
      GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(socket_));
      return plug != nullptr && gdk_window_is_viewable(plug);
    }));
    // The engine takes input once the host's window has settled in the
    // socket: wheel notches until the first one is reported.
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(socket_), &x, &y);
    bool settled = false;
    for (int i = 0; i < 50 && !settled; ++i) {
      ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(x + 20 + i % 2, y + 20) + " click 4"));
      settled = Pump([&] { return listener_->count("wheel 1") > 0; }, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(settled);
  }

  void TearDown() override {
    if (browser_.browser_id() > 0) browser_.DestroyBrowser();
    if (provider_) Pump([&] { return !provider_->has_browser(browser_.browser_id()); });
    window_.reset();
    DisplayTest::TearDown();
    if (manager_) manager_->ReleasePlugins();
  }

  qv_test::install_folder install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  std::shared_ptr<qvengine::PluginProvider> provider_;
  std::shared_ptr<qv_test::recording_listener> listener_ = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser_;
  std::shared_ptr<qvengine::IpEmbeddingWindow> window_;
  qv_test::TestFrame* frame_ = nullptr;
  CRibbonAddressBar* bar_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  GtkWidget* socket_ = nullptr;
};

TEST_F(AddressBarEngineTest, EnterGivesTheKeyboardBackToTheEngine) {
  browser_.SetFocus();
  ASSERT_TRUE(Pump([&] { return gtk_widget_has_focus(socket_); }));

  CRibbonAddressBarEditCtrl* edit = bar_->GetEditCtrl();
  ASSERT_TRUE(Click(edit, wxPoint(30, edit->GetSize().GetHeight() / 2)));
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit; }));
  EXPECT_FALSE(gtk_widget_has_focus(socket_));
  ASSERT_TRUE(Type("http://127.0.0.1:1/"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue() == "http://127.0.0.1:1/"; }));
  EXPECT_FALSE(KeyWentDown(*listener_, 0x48)) << "keys typed into the field never reach the engine";

  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(ID_ADDRESS_BAR) == 1; }));
  EXPECT_EQ("http://127.0.0.1:1/", frame_->commandTexts.back());
  ASSERT_TRUE(Pump([&] { return gtk_widget_has_focus(socket_); })) << "the socket has the keyboard again";

  ASSERT_TRUE(Keys("x"));
  EXPECT_TRUE(Pump([&] { return KeyWentDown(*listener_, 0x58); })) << "the next key reaches the engine";
  EXPECT_EQ("http://127.0.0.1:1/", edit->GetValue()) << "and not the field";
}

}  // namespace

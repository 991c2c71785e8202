#include "pluginhost/answer_sinks.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/host_driver.h"
#include "tools/ipc/channel_manager.h"

namespace {

using qv_test::bytes;

// A channel within this process: the owner asks, the user side gets the
// request and answers through a sink.
class AnswerSinkTest : public ::testing::Test {
 protected:
  AnswerSinkTest()
      : name_(qv_test::numeric_channel_name()),
        owner_(name_.c_str(), tools::ipc::queue_side::owner),
        user_(name_.c_str(), tools::ipc::queue_side::user) {
    user_.set_message_handler([this](tools::ipc::imessage m) { responder_ = m.get_responder(); });
  }

  // Sends one request and returns the responder the user side got for it.
  tools::ipc::responder ask() {
    tools::ipc::omessage request;
    request.append<std::int32_t>(14);
    owner_.send_request(request,
                        tools::ipc::make_cancellable_response_handler([this](tools::ipc::imessage reply) {
                          replies_.emplace_back(reply.data(), reply.data() + reply.size());
                        }));
    EXPECT_TRUE(user_.receive(deadline(5000)));
    return responder_;
  }

  // Every reply that arrives within a short time.
  std::vector<bytes> replies() {
    while (owner_.receive(deadline(100))) {
    }
    return replies_;
  }

  static boost::posix_time::ptime deadline(int ms) {
    return boost::posix_time::microsec_clock::universal_time() + boost::posix_time::milliseconds(ms);
  }

  std::string name_;
  tools::ipc::channel_manager owner_;
  tools::ipc::channel_manager user_;
  tools::ipc::responder responder_;
  std::vector<bytes> replies_;
};

const bytes empty_text{0, 0};

TEST_F(AnswerSinkTest, FirstAnswerGoesAndLaterOnesDoNot) {
  {
    plugin_api::ScriptResultCallback callback(pluginhost::script_sink::make(ask()));
    plugin_api::ScriptResultCallback kept = callback;  // a plugin's copy
    kept(u"42");
    callback(u"43");
  }
  EXPECT_EQ(replies(), (std::vector<bytes>{{'4', 0, '2', 0, 0, 0}}));
}

// A failure is the empty result followed by the error's message; it is the
// request's one answer as any other.
TEST_F(AnswerSinkTest, AFailureSendsTheEmptyResultAndTheMessageOnce) {
  {
    plugin_api::ScriptResultCallback callback(pluginhost::script_sink::make(ask()));
    plugin_api::ScriptResultCallback kept = callback;
    kept.fail(u"E!");
    callback(u"4");
    kept.fail(u"F");
  }
  {
    plugin_api::ScriptResultCallback callback(pluginhost::script_sink::make(ask()));
    callback(u"4");
    callback.fail(u"F");
  }
  { plugin_api::ScriptResultCallback(pluginhost::script_sink::make(ask())).fail(nullptr); }
  EXPECT_EQ(replies(), (std::vector<bytes>{{0, 0, 'E', 0, '!', 0, 0, 0}, {'4', 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST_F(AnswerSinkTest, LastCopyGoneWithoutAnswerSendsOneEmptyAnswer) {
  {
    plugin_api::ScriptResultCallback callback(pluginhost::script_sink::make(ask()));
    plugin_api::ScriptResultCallback copy = callback;
  }
  EXPECT_EQ(replies(), (std::vector<bytes>{empty_text}));
}

TEST_F(AnswerSinkTest, BrowserEndingFirstAnswersEmptyAndTheLateAnswerIsDropped) {
  pluginhost::script_sink* sink = pluginhost::script_sink::make(ask());
  std::weak_ptr<pluginhost::answer_state> owed = sink->state();
  plugin_api::ScriptResultCallback kept(sink);
  // The browser ends: the host answers what is still owed.
  if (auto state = owed.lock()) {
    EXPECT_TRUE(state->answer_empty());
  }
  kept(u"late");
  kept = plugin_api::ScriptResultCallback();  // the plugin lets go
  EXPECT_EQ(replies(), (std::vector<bytes>{empty_text}));
  EXPECT_TRUE(owed.expired());
}

TEST_F(AnswerSinkTest, ScriptCallbackWithoutSinkAnswersNothing) {
  plugin_api::ScriptResultCallback none;
  EXPECT_FALSE(none.wantResult);
  none(u"ignored");
  ask();
  EXPECT_TRUE(replies().empty());
}

TEST_F(AnswerSinkTest, PageSizeAnswersAndEmptyAnswerIsZeros) {
  {
    plugin_api::PageSizeCallback callback(pluginhost::page_size_sink_impl::make(ask()));
    callback(800, 600);
  }
  { plugin_api::PageSizeCallback unanswered(pluginhost::page_size_sink_impl::make(ask())); }
  EXPECT_EQ(replies(), (std::vector<bytes>{{0x20, 3, 0, 0, 0x58, 2, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}));
}

}  // namespace

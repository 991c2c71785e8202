// The CSS rule tree's undo history as a plain object, without a display:
// recording (a capture that fails leaves the history as it was), stepping
// back and forth, the redo tail dropped by a new step, and a step that
// fails, which empties the history instead of staying on top for good.

#include "app/webtools/css_undo_redo_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A command that writes its steps down and throws on the steps it is told
// to fail.
class ScriptedCommand : public CQVCssUndoRedoManager::CCommand {
 public:
  ScriptedCommand(std::string name, std::vector<std::string>& log, std::map<std::string, bool>& failing)
      : CCommand(nullptr), m_name(std::move(name)), m_log(log), m_failing(failing) {}
  void Undo() override { Step("undo"); }
  void Redo() override { Step("redo"); }

 private:
  void Step(const std::string& step) {
    m_log.push_back(step + " " + m_name);
    if (m_failing[step + " " + m_name]) throw std::runtime_error("the rule is not where it was");
  }
  std::string m_name;
  std::vector<std::string>& m_log;
  std::map<std::string, bool>& m_failing;
};

std::string StepName(CQVCssUndoRedoManager::Step step) {
  switch (step) {
    case CQVCssUndoRedoManager::Step::none:
      return "none";
    case CQVCssUndoRedoManager::Step::done:
      return "done";
    case CQVCssUndoRedoManager::Step::failed:
      return "failed";
  }
  return "?";
}

TEST(CssUndoRedoManagerTest, EachOperationLeavesTheHistoryAsARowSays) {
  CQVCssUndoRedoManager history;
  std::vector<std::string> log;
  std::map<std::string, bool> failing;
  // "record <name>" records a command; "record nothing" a capture that
  // finds nothing to record; "record throws" a capture that fails. "fail
  // <step> <name>" makes that command's step throw from then on.
  auto run = [&](const std::string& op) -> std::string {
    if (op == "undo") return StepName(history.Undo());
    if (op == "redo") return StepName(history.Redo());
    if (op.rfind("fail ", 0) == 0) {
      failing[op.substr(5)] = true;
      return "";
    }
    const std::string name = op.substr(7);
    const bool recorded = history.Record([&]() -> CQVCssUndoRedoManager::CCommand* {
      if (name == "throws") throw std::out_of_range("no such rule");
      if (name == "nothing") return nullptr;
      return new ScriptedCommand(name, log, failing);
    });
    return recorded ? "true" : "false";
  };
  struct Row {
    const char* op;
    const char* result;
    int index;
    std::size_t count;
    const char* logged;  // the step the command ran, or ""
  };
  const Row rows[] = {
      {"undo", "none", -1, 0, ""},
      {"redo", "none", -1, 0, ""},
      {"record a", "true", 0, 1, ""},
      {"record b", "true", 1, 2, ""},
      {"record throws", "false", 1, 2, ""},
      {"record nothing", "true", 1, 2, ""},
      {"undo", "done", 0, 2, "undo b"},
      {"redo", "done", 1, 2, "redo b"},
      {"redo", "none", 1, 2, ""},
      {"undo", "done", 0, 2, "undo b"},
      // A capture that fails keeps the redo tail; a new step drops it.
      {"record throws", "false", 0, 2, ""},
      {"redo", "done", 1, 2, "redo b"},
      {"undo", "done", 0, 2, "undo b"},
      {"record c", "true", 1, 2, ""},
      {"redo", "none", 1, 2, ""},
      // A failed Undo empties the history: nothing stays to fail again.
      {"fail undo c", "", 1, 2, ""},
      {"undo", "failed", -1, 0, "undo c"},
      {"undo", "none", -1, 0, ""},
      {"redo", "none", -1, 0, ""},
      // And the history goes on with the next step.
      {"record d", "true", 0, 1, ""},
      {"undo", "done", -1, 1, "undo d"},
      {"fail redo d", "", -1, 1, ""},
      {"redo", "failed", -1, 0, "redo d"},
      {"record e", "true", 0, 1, ""},
      {"undo", "done", -1, 1, "undo e"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.op);
    const std::size_t logged = log.size();
    EXPECT_EQ(run(row.op), row.result);
    EXPECT_EQ(history.GetIndex(), row.index);
    EXPECT_EQ(history.GetCount(), row.count);
    EXPECT_EQ(history.CanUndo(), row.index >= 0);
    EXPECT_EQ(history.CanRedo(), row.index < static_cast<int>(row.count) - 1);
    EXPECT_EQ(log.size() > logged ? log.back() : std::string(), row.logged);
    EXPECT_LE(log.size(), logged + 1) << "one command step at most";
  }
}

}  // namespace

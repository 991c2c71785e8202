#pragma once

// The undo history of a CSS rule tree: one command per committed edit of
// the tree (a rule or property added, removed, renamed, edited or switched
// on or off), replayed backwards by Undo and forwards by Redo through the
// tree's own operations, so that the model, the tree and every engine of
// the workspace follow each step.
//
//   CQVCssUndoRedoManager history;
//   history.AddCommand(new CQVCssUndoRedoManager::CRemoveRuleCmd(view, ruleItem));
//   view->RemoveRule(ruleItem, FALSE);
//   history.Undo();      // the rule is back, at its place, with its comments
//   history.Redo();      // and gone again
//   history.Record([&] { return new CQVCssUndoRedoManager::CRemovePropertyCmd(view, item); });
//                        // false: the item could not be read, nothing recorded
//
// A command keeps no pointer to an entity: it keeps the entity's position
// in the tree (rule index, property index), and a removed entity's whole
// text (switched-off declarations kept as comments), its line, its on/off
// states, the comments and white space before it and its place in the
// sheet (the container as a path of child positions from the shown sheet).
// Undo and Redo find the items again by these numbers. A step that fails
// (a position that no longer exists) empties the history, and the tree
// says so: the tree no longer looks as the history remembers it, so no
// later step could be trusted to act on the rule it recorded. A capture
// that fails records nothing; the tree says so and refuses the change:
// every change made stays one that Undo can reach.
//
// User-interface thread only.

#include <wx/string.h>

#include <boost/noncopyable.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/tree_item_store.h"
#include "halcyne/css/css_line_info.h"

class CQVCssTreeView;

class CQVCssUndoRedoManager {
 public:
  struct RuleEditState {
    int ruleIndex = -1;
    wxString selector;
  };
  // A selector edit: before at its beginning, after at its commit.
  struct RuleEditRecord {
    RuleEditState before;
    RuleEditState after;
    void CaptureBefore(CQVCssTreeView* view, HTREEITEM ruleItem);
    void CaptureAfter(CQVCssTreeView* view, HTREEITEM ruleItem);
    // The position or the text changed (case-sensitive).
    bool Differs() const;
  };

  struct PropertyEditState {
    int ruleIndex = -1;
    int propertyIndex = -1;
    wxString name;
    wxString value;
  };
  struct PropertyEditRecord {
    PropertyEditState before;
    PropertyEditState after;
    void CaptureBefore(CQVCssTreeView* view, HTREEITEM propertyItem);
    void CaptureAfter(CQVCssTreeView* view, HTREEITEM propertyItem);
    bool Differs() const;
  };

  class CCommand : private boost::noncopyable {
   public:
    explicit CCommand(CQVCssTreeView* view) : m_pView(view) {}
    virtual ~CCommand() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;

   protected:
    CQVCssTreeView* m_pView;
  };

  // What Add and Remove of a rule share: the rule as it was, and the two
  // actions.
  class CRuleCmd : public CCommand {
   public:
    struct PropertyRecord {
      int enabled = 1;
      css::CssLineInfo line;
    };
    explicit CRuleCmd(CQVCssTreeView* view) : CCommand(view) {}
    // Reads the rule of the item; throws std::exception for an item that
    // is no rule of the tree.
    void Capture(HTREEITEM ruleItem);

    int m_nRuleIndex = -1;
    int m_bEnabled = 1;
    wxString m_strText;
    css::CssLineInfo m_line;
    std::vector<PropertyRecord> m_properties;
    // The comments and white space before the rule.
    std::u16string m_leading;
    // Where it stood: the child positions from the shown sheet down to the
    // rule itself (the last one is the rule's own position in its block).
    std::vector<int> m_path;

   protected:
    void Remove();
    void Restore();
  };
  class CAddRuleCmd : public CRuleCmd {
   public:
    using CRuleCmd::CRuleCmd;
    void Undo() override { Remove(); }
    void Redo() override { Restore(); }
  };
  class CRemoveRuleCmd : public CRuleCmd {
   public:
    using CRuleCmd::CRuleCmd;
    CRemoveRuleCmd(CQVCssTreeView* view, HTREEITEM ruleItem) : CRuleCmd(view) { Capture(ruleItem); }
    void Undo() override { Restore(); }
    void Redo() override { Remove(); }
  };

  class CEditRuleCmd : public CCommand {
   public:
    CEditRuleCmd(CQVCssTreeView* view, const RuleEditRecord& record) : CCommand(view), m_record(record) {}
    void Undo() override { Apply(m_record.before); }
    void Redo() override { Apply(m_record.after); }

   private:
    void Apply(const RuleEditState& state);
    RuleEditRecord m_record;
  };

  class CChangeRuleStateCmd : public CCommand {
   public:
    explicit CChangeRuleStateCmd(CQVCssTreeView* view) : CCommand(view) {}
    void Capture(HTREEITEM ruleItem);
    // The rule and each property back to its state.
    void Undo() override;
    // The switch again, exactly: the rule and all its properties to the
    // opposite of the rule's stored state.
    void Redo() override;

    int m_nRuleIndex = -1;
    int m_bEnabled = 1;
    std::vector<int> m_propertyStates;
  };

  class CPropertyCmd : public CCommand {
   public:
    explicit CPropertyCmd(CQVCssTreeView* view) : CCommand(view) {}
    void Capture(HTREEITEM propertyItem);

    int m_nRuleIndex = -1;
    int m_nPropertyIndex = -1;
    int m_bEnabled = 1;
    wxString m_strText;
    css::CssLineInfo m_line;
    std::u16string m_leading;
    // The property's position among all children of its rule.
    int m_nChildIndex = -1;

   protected:
    void Remove();
    void Restore();
  };
  class CAddPropertyCmd : public CPropertyCmd {
   public:
    CAddPropertyCmd(CQVCssTreeView* view, HTREEITEM propertyItem) : CPropertyCmd(view) {
      Capture(propertyItem);
    }
    void Undo() override { Remove(); }
    void Redo() override { Restore(); }
  };
  class CRemovePropertyCmd : public CPropertyCmd {
   public:
    CRemovePropertyCmd(CQVCssTreeView* view, HTREEITEM propertyItem) : CPropertyCmd(view) {
      Capture(propertyItem);
    }
    void Undo() override { Restore(); }
    void Redo() override { Remove(); }
  };

  class CEditPropertyCmd : public CCommand {
   public:
    CEditPropertyCmd(CQVCssTreeView* view, const PropertyEditRecord& record)
        : CCommand(view), m_record(record) {}
    void Undo() override { Apply(m_record.before); }
    void Redo() override { Apply(m_record.after); }

   private:
    void Apply(const PropertyEditState& state);
    PropertyEditRecord m_record;
  };

  class CChangePropertyStateCmd : public CCommand {
   public:
    CChangePropertyStateCmd(CQVCssTreeView* view, HTREEITEM propertyItem);
    void Undo() override;
    void Redo() override;

    int m_nRuleIndex = -1;
    int m_nPropertyIndex = -1;
    int m_bEnabled = 1;
  };

  CQVCssUndoRedoManager() = default;
  virtual ~CQVCssUndoRedoManager();
  CQVCssUndoRedoManager(const CQVCssUndoRedoManager&) = delete;
  CQVCssUndoRedoManager& operator=(const CQVCssUndoRedoManager&) = delete;

  // What a step of the history did.
  enum class Step {
    none,    // nothing to undo (redo) there
    done,    // the command's step is done and the index moved
    failed,  // the command threw: what it did before that stays done, and
             // the history is emptied (Undo and Redo then have nothing left)
  };

  // Takes the command (made with new); drops whatever was undone before.
  void AddCommand(CCommand* command);
  // Records the command that capture makes (with new) after reading the
  // tree; a capture that finds nothing worth a step gives null. A capture
  // that throws std::exception (the item is not where a step could find it
  // again) records nothing and leaves the history as it was. False exactly
  // when the capture threw.
  bool Record(const std::function<CCommand*()>& capture);
  Step Undo();
  Step Redo();
  bool CanUndo() const { return m_nIndex >= 0; }
  bool CanRedo() const { return m_nIndex < static_cast<int>(m_commands.size()) - 1; }
  void Clear();

  int GetIndex() const { return m_nIndex; }
  std::size_t GetCount() const { return m_commands.size(); }

 private:
  std::vector<std::shared_ptr<CCommand>> m_commands;
  int m_nIndex = -1;
};

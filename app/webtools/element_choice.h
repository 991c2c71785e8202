#pragma once

// Which element the HTML tab shows after each way of choosing one, and
// what follows in the element tree, the Style, Computed and Layout tabs,
// the engines and the pane: one table, without windows. The inspector asks
// it at every choice and carries the answer out (CQVHtmlInspector::
// ChooseElement), so that a click, a key, Find, Find Next, a right-click,
// Inspect Element and a pick in a page all leave the tree's highlighted
// row, the inspected element, the tabs and the engines' outline in step.
//
//   ElementChoiceInputs in;
//   in.element = true;
//   const ElementChoiceEffects effects = DecideElementChoice(ElementChoiceWay::kFind, in);
//   if (effects.markInEngines) list->MarkHtmlElement(element);
//
// A row of the tree stands for an element: its own for an element's start,
// end or one-row item, its nearest element for a text, comment or script
// line (ElementOfRow); a row outside every element (the doctype, a comment
// before the html element) stands for none, and choosing it leaves the tabs
// empty and the engines unmarked rather than showing the element chosen
// before.

namespace html {
class HtmlNode;
}

enum class ElementChoiceWay {
  kTreeClick,       // the left button on a row's label
  kTreeRightClick,  // the right button on a row's label or icon, before its menu opens
  kTreeKey,         // a navigation key moved the tree's highlighted row
  kTreeFind,        // Find or Find Next (keys, menu, tool bar) found a row
  kBodyAfterBuild,  // the tree was built for a page: its body row
  kTargetChanged,   // the tree was rebuilt for another condition target: the element mapped into it
  kPagePick,        // a click on an element of a page while inspect mode is on
  kPageHover,       // the pointer over an element of a page while inspect mode is on
  kInspectElement,  // an engine's Inspect Element
  kUnresolvedPick,  // a pick that the engine could not resolve to an element
};

struct ElementChoiceInputs {
  // The choice names an element of the tree the tab shows (a row's
  // element; an engine's element mapped to the current condition target).
  bool element = false;
  // An engine's report is of the page the background document shows (one
  // sent before a navigation and handled after it is not).
  bool currentPage = true;
  // The web tool pane is shown.
  bool paneShown = true;
};

struct ElementChoiceEffects {
  // Inspect mode ends, element marking stopped in every engine.
  bool endInspectMode = false;
  // The pane is shown, then its HTML tab made the active one.
  bool showPane = false;
  bool activateHtmlTab = false;
  // The tree highlights and reveals the element's row (none: no row is
  // highlighted). The tree's own ways highlight the chosen row themselves.
  bool revealRow = false;
  // The element (none: null) becomes the inspected one.
  bool inspect = false;
  // The active tab shows the element; the others when they become active.
  bool refreshTab = false;
  // The three tabs are emptied: there is no element to show.
  bool clearTabs = false;
  // Every engine of the workspace outlines the element, or removes its
  // outline when there is none.
  bool markInEngines = false;
  // The usage count of Inspect Element grows.
  bool countInspectElement = false;
};

ElementChoiceEffects DecideElementChoice(ElementChoiceWay way, const ElementChoiceInputs& in);

// Whether the way's element comes from a row of the tree (ElementOfRow
// applies) rather than from an engine or the controller.
bool IsTreeWay(ElementChoiceWay way);

// The element a tree row carrying node stands for: node itself when it is
// an element, else its nearest element ancestor; null for none (or a null
// node).
const html::HtmlNode* ElementOfRow(const html::HtmlNode* node);

#include "app/webtools/element_choice.h"

#include "halcyne/html/html_node.h"

ElementChoiceEffects DecideElementChoice(ElementChoiceWay way, const ElementChoiceInputs& in) {
  ElementChoiceEffects effects;
  // The element becomes the one shown; without one, nothing is shown (the
  // tabs do not keep the element chosen before).
  auto show = [&](bool revealRow) {
    effects.revealRow = revealRow;
    effects.inspect = true;
    effects.refreshTab = in.element;
    effects.clearTabs = !in.element;
  };
  switch (way) {
    case ElementChoiceWay::kTreeClick:
    case ElementChoiceWay::kTreeRightClick:
    case ElementChoiceWay::kTreeKey:
    case ElementChoiceWay::kTreeFind:
      show(false);
      effects.markInEngines = true;
      break;
    case ElementChoiceWay::kBodyAfterBuild:
      // Every page built would otherwise leave an outline in the engines;
      // without a body row the tab stays as it is.
      if (in.element) {
        effects.inspect = true;
        effects.refreshTab = true;
      }
      break;
    case ElementChoiceWay::kTargetChanged:
      // Without a counterpart the controller chooses the body instead.
      if (in.element) {
        effects.revealRow = true;
        effects.inspect = true;
        effects.refreshTab = true;
      }
      break;
    case ElementChoiceWay::kPagePick:
      effects.endInspectMode = true;
      if (!in.currentPage) break;
      show(true);
      effects.markInEngines = true;
      break;
    case ElementChoiceWay::kPageHover:
      // The engine under the pointer outlines what it hovers itself.
      if (in.currentPage) show(true);
      break;
    case ElementChoiceWay::kInspectElement:
      effects.countInspectElement = true;
      if (!in.currentPage || !in.element) break;
      effects.markInEngines = true;
      effects.showPane = !in.paneShown;
      effects.activateHtmlTab = true;
      show(true);
      break;
    case ElementChoiceWay::kUnresolvedPick:
      effects.endInspectMode = true;
      break;
  }
  return effects;
}

bool IsTreeWay(ElementChoiceWay way) {
  switch (way) {
    case ElementChoiceWay::kTreeClick:
    case ElementChoiceWay::kTreeRightClick:
    case ElementChoiceWay::kTreeKey:
    case ElementChoiceWay::kTreeFind:
    case ElementChoiceWay::kBodyAfterBuild:
      return true;
    default:
      return false;
  }
}

const html::HtmlNode* ElementOfRow(const html::HtmlNode* node) {
  while (node != nullptr && node->kind() != html::node_kind::element) node = node->parent();
  return node;
}

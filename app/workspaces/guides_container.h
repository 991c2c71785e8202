#pragma once

// The guides of one workspace: vertical lines at page x positions (the x
// list, edited on the horizontal ruler) and horizontal lines at page y
// positions (the y list, edited on the vertical ruler), with the guide being
// dragged and the guides marked for measuring. Positions are page pixels at
// zoom 1 from the page origin.
//
//   CQVGuidesContainer& guides = GetContextData(key)->guides;
//   CQVGuidesContainer::Impl& x = guides.GetXList();
//   guides.SelectOrInsert(x, 240);          // left click on the horizontal ruler
//   x.DragSelectedTo(250);                  // mouse move with the button held
//   x.EndDrag();                            // button up
//   guides.UpdatePainting();
//   int distance;
//   if (x.MarkNear(250) && x.GetMeasuredDistance(distance)) { show(distance); x.UnmarkAll(); }
//
// A guide is near a position p when it lies within kGuideNearDistance
// pixels of it; the first guide of the list (lowest index) that is near
// wins, also over a nearer one.
//
// Removing a guide renumbers what names guides by index: the marked indices
// and the selected index above the removed one move down by one, and those
// that named the removed guide go. Every marked and selected index names an
// existing guide after every operation.
//
// Threads: the user-interface thread (the rulers, the views' drawing, the
// main frame).

#include <cstdint>
#include <memory>
#include <vector>

// A colour as 0x00BBGGRR (the layout wxColour(unsigned long) reads).
using QVColorRef = std::uint32_t;

constexpr QVColorRef kGuideColorRest = 0x0000FF;      // red
constexpr QVColorRef kGuideColorSelected = 0xFF0000;  // blue
constexpr QVColorRef kGuideColorMarked = 0x00AA00;    // green
constexpr int kGuideNearDistance = 4;

class CQVGuidesContainer {
 public:
  struct Guide {
    int position;
    QVColorRef color;
  };

  // One list of guides.
  class Impl {
   public:
    const std::vector<Guide>& GetGuides() const { return guides_; }
    // Indices of the guides marked for measuring, in marking order (a guide
    // marked twice appears twice).
    const std::vector<unsigned>& GetMarked() const { return marked_; }
    // The guide being dragged, -1 when none.
    int GetSelected() const { return selected_; }
    bool IsEmpty() const { return guides_.empty(); }

    // The index of the first guide near p.
    bool HitTest(int p, unsigned& index) const;
    // Removes the first guide near p and reports its position; false (and
    // no change) when none is near.
    bool RemoveNear(int p, int& removedPosition);
    // The first guide near p turns green and its index is appended to the
    // marked indices; false when none is near.
    bool MarkNear(int p);
    // Every guide turns red (a selected one too) and no guide is marked.
    void UnmarkAll();
    // Ends a drag: a selected guide whose position became negative (dragged
    // off the start of the ruler) is removed; then nothing is selected and
    // the first blue guide turns red.
    void EndDrag();
    // Moves the selected guide to p (not clamped: it may become negative);
    // false when nothing is selected or it is at p already.
    bool DragSelectedTo(int p);
    // With exactly two marked indices: the whole pixels strictly between
    // the two guides, |a - b| - 1, and 0 when that is below 1. False with
    // any other number of marks.
    bool GetMeasuredDistance(int& distance) const;

   private:
    friend class CQVGuidesContainer;

    // Selects the first guide near p, or appends a selected guide at p;
    // true when it appended.
    bool SelectOrAppend(int p);
    void RemoveAt(unsigned index);
    void Clear();

    std::vector<Guide> guides_;
    std::vector<unsigned> marked_;
    int selected_ = -1;
  };

  CQVGuidesContainer();

  Impl& GetXList() { return *x_; }
  Impl& GetYList() { return *y_; }
  const Impl& GetXList() const { return *x_; }
  const Impl& GetYList() const { return *y_; }
  // Neither list holds a guide.
  bool IsEmpty() const { return x_->IsEmpty() && y_->IsEmpty(); }

  // On one of this container's lists: first EndDrag; then the first guide
  // near p turns blue and is selected, or a new blue guide at p is appended,
  // selected and counted ("insert_guide_n"); finally UpdatePainting.
  void SelectOrInsert(Impl& list, int p);
  // Both lists lose every guide, mark and selection.
  void Clear();
  // Guide painting of the current workspace's browser views (the current
  // tab in its current mode): paused while both lists are empty, resumed
  // otherwise.
  void UpdatePainting() const;

 private:
  std::shared_ptr<Impl> x_;
  std::shared_ptr<Impl> y_;
};

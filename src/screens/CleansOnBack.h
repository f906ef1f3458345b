#pragma once

// The optional screen operation of the root navigation stack: a screen that implements it hears
// `cleanOnBack()` when a pop without animation (the end of a drag-back, or a direct non-animated
// pop of several screens) removes it from the stack. The room screen leaves its room there.
// Main thread only.
class CleansOnBack {
 public:
  virtual ~CleansOnBack() = default;
  virtual void cleanOnBack() = 0;
};

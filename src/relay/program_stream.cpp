/*
 * Cancels a sequence the program left open, noting how to reopen it.
 */
#include "relay/program_stream.h"

namespace travlex {

std::string ProgramStream::closeForPopUp() {
  // Cleared first, so an earlier pop-up's reopen is never replayed.
  reopen_.clear();
  if (!openSent_) return {};
  reopen_ = tracker_.openSequence();
  return std::string(kCancel);
}

}  // namespace travlex

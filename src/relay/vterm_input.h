// What the screen model hands libvterm 0.1.4, made safe for it first: that
// version writes past its parameter array on a sequence with many
// sub-parameters, and moves the cursor backwards on a control character
// that arrives UTF-8 encoded (or encoded overlong), and breaks down
// answering a request for a setting it does not know. A terminal makes
// nothing of the first and shows the second as the replacement character;
// so does this input. The request reaches libvterm in a form it ignores.
#pragma once

#include <string>
#include <string_view>

namespace travlex {

class VtermInput {
 public:
  // The bytes as libvterm may take them, followed in memory by a zero (that
  // version copies string fragments with strncpy). A character cut off by
  // the end of a read waits for the rest in the next.
  std::string_view clean(std::string_view bytes);
  std::size_t roomHeld() const { return out_.capacity() + held_.capacity(); }
  void releaseRoom() { std::string().swap(out_); }

 private:
  bool character(std::string_view in, std::size_t& at);
  enum class Verdict { Keep, Drop, Guard };
  Verdict asciiInSequence(unsigned char c);
  void looseByte(unsigned char c);

  bool inSequence_ = false;
  bool afterEscape_ = false;
  bool afterDcs_ = false;  // ESC P was the last thing seen
  int separators_ = 0;
  int param_ = -1;  // the last parameter of a colour change so far, -1: none
  std::string held_;
  std::string out_;
};

}  // namespace travlex

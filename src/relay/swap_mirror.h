// ZEPT.001 and ZEPT.SCN: the files that mirror what the relay keeps in
// memory about the interrupted program. They live in a folder others may
// write to, so each is made afresh and exclusively, never through a link,
// and never read back: the relay's memory is the truth.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace travlex {

// Makes `file` anew with `bytes` (0600). A regular file of ours already there
// (a dead copy's) is replaced; anything else in the way (a link, a folder, a
// pipe, someone else's file) is left alone and refused. Empty on success,
// else what went wrong, naming the file.
std::string WriteMirror(const std::filesystem::path& file, std::string_view bytes);

// As WriteMirror, with `size` bytes of zeros: room taken in advance.
std::string ReserveMirror(const std::filesystem::path& file, std::size_t size);

// Whether something other than our own regular file stands at `file`;
// the refusal in words, empty when the way is free.
std::string MirrorObstacle(const std::filesystem::path& file);

}  // namespace travlex

#pragma once
// The engine's own release text: printed when graphics start, written by the content writer into
// every serialized file and archive header, compared when a file without type trees is read and
// sent with downloads.
inline constexpr const char* kEngineVersion = "1.0.0f1";

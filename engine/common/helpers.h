// Small path, number and text helpers every subsystem uses. The path
// separator is '/' here.
#pragma once
#include <cstdint>
#include <string>

namespace kvt {

bool FileExists(const std::string& path);
std::string GetParentPath(const std::string& path);
std::string GetFileName(const std::string& path);
std::string GetUpperExtension(const std::string& path);
std::string AddBackslash(const std::string& path);
void MakeFolderPath(const std::string& path);

std::string FormatMinSec(int32_t ms);
std::string OrdinalSuffix(int16_t n);
std::string GetMemoryStatusText();
inline int16_t MinInt(int16_t a, int16_t b) { return a < b ? a : b; }
inline int16_t MaxInt(int16_t a, int16_t b) { return a > b ? a : b; }
inline int32_t MinLong(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t MaxLong(int32_t a, int32_t b) { return a > b ? a : b; }
inline float ClampNonNegative(float x) { return x >= 0 ? x : 0; }

// Sets the main window's caption when windowed.
void SetMainCaption(const std::string& caption);

}  // namespace kvt

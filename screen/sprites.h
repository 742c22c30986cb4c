// The animated skin sprites, bitmap-font numbers and the judgement display.
#pragma once
#include <cstdint>
#include <string>

#include "platform/surface.h"
#include "screen/skin.h"

namespace kvt {

struct SpriteState {
  // Extra height in pixels of the judgement sprite and the combo digits in
  // the current frame; the play frame sets it to 0, DrawJudge sets and reads it.
  int32_t JudgeZoom = 0;
};
extern SpriteState sprites;

// The sprite of skin position r (the current frame of its clip, source
// colour key) at (x, y); nothing for a position the skin leaves undefined.
void DrawSkinSprite(Surface* back, const SkinRect& r, int32_t x, int32_t y);

// Moves every clip of the skin to its current frame.
void AnimateClips();

// Draws text with a digit font on the back buffer at (x, y), clipped to the
// screen. With a digit count the text is written as a number of that many
// digits (leading zeros stay blank); source replaces the font's own surface.
void DrawNumber(const NumberFont& font, int32_t x, int32_t y, const std::string& text, int16_t digits,
                const Surface* source = nullptr);

// The judgement sprite, combo, combo-break count and status sprites of the
// player on side slot; blink is the frame's blink phase.
void DrawJudge(int32_t slot, bool blink);

}  // namespace kvt

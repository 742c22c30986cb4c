// The text layer of the select frame: the list on its arc, the title block
// of the entry under the cursor, the header, the course stages, the entry
// index, the key help and the overlay messages.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/common/numbers.h"
#include "engine/common/screen_state.h"
#include "engine/common/settings.h"
#include "engine/course.h"
#include "media/display.h"
#include "platform/clock.h"
#include "screen/overlay.h"
#include "screen/select_draw.h"
#include "screen/select_state.h"
#include "screen/select_text.h"
#include "screen/skin.h"

namespace kvt {

namespace {

constexpr uint32_t kRowFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

int32_t Now() { return static_cast<int32_t>(timeGetTime()); }

uint32_t Grey(int32_t g) { return RGB(g, g, g); }

void Text(SelectFont f, const std::string& t, const Rect& r, uint32_t format, uint32_t colour) {
  // DT_NOPREFIX is added for every text, since an ampersand in a title would otherwise vanish and
  // underline the next letter.
  SelectDrawText(display.BackBuffer.get(), f, t, r, format | DT_NOPREFIX, colour);
}

// Called by Rows for the cursor row only, so an empty list shows no title block.
void TitleBlock(const SongRecord& e, int32_t mode) {
  const SelectState& s = selectscreen;
  const bool course = options.CourseMode;
  const uint32_t info = course ? Grey(192) : RGB(192, 192, 255);
  Rect r{308, 238, 608, 298};
  if (mode == 6) {
    Text(InfoFont, "SELECT JUKEBOX", r, DT_LEFT | DT_TOP | DT_SINGLELINE, info);
    Text(InfoFont, e.Title, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, info);
    return;
  }
  if (mode != 0) return;
  Text(InfoFont, e.Genre, r, DT_LEFT | DT_TOP | DT_SINGLELINE, info);
  r.top += 14;
  // While the list scrolls, the right edge moves in by 960 pixels per row: an offset of 0.25 takes
  // 240 of the 300 pixels. The title is squeezed and the right-aligned subtitle pushed left until
  // the list comes to rest.
  r.right -= iround(std::fabs(s.ScrollOffset * 960.0));
  Rect r2{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  Text(TitleFont, s.MainTitle, r, DT_LEFT | DT_TOP | DT_SINGLELINE, 0xFFFFFF);
  r.top += 16;
  r2.top += 16;
  // The shadow, one pixel to the right and below, has to come before the subtitle that covers it.
  Text(SubtitleFont, s.SubTitle, r2, DT_RIGHT | DT_TOP | DT_SINGLELINE, course ? Grey(96) : RGB(0, 0, 48));
  Text(SubtitleFont, s.SubTitle, r, DT_RIGHT | DT_TOP | DT_SINGLELINE, Grey(192));
  // A rectangle of its own keeps the artist in place while the title moves.
  Text(InfoFont, e.Artist, Rect{308, 281, 608, 298}, DT_RIGHT | DT_TOP, info);
}

void Header(int32_t mode, int32_t now) {
  // A triangle wave: p falls from 128 to 0 and climbs back within 768 ms, which makes the header
  // pulse.
  const int32_t p = std::abs(128 - ((now / 3) % 256));
  const uint32_t c = options.CourseMode ? Grey(p + 128) : RGB(255, p + 128, 2 * p);
  std::string t;
  if (mode == 0) t = selectscreen.ListName;
  if (mode == 6) t = "SELECT JUKEBOX";
  if (mode == 7) t = "SELECT COURSE";
  Text(HeaderFont, t, Rect{100, 40, 283, 59}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, c);
}

std::string RowText(const SongRecord& e, int32_t i, bool hasRecord, int32_t mode) {
  if (mode == 0) return std::string(hasRecord ? "★" : "☆") + std::to_string(e.PlayLevel) + " " + e.Title;
  // Entry 0 of the course list is shown by its title alone, without star and level.
  if (mode == 7 && i != 0) return "★" + std::to_string(e.PlayLevel) + " " + e.Title;
  return e.Title;
}

void Rows(const SelectList& list, int32_t mode) {
  const SelectState& s = selectscreen;
  const int32_t last = list.Last();
  if (last < 0) return;
  const bool course = options.CourseMode;
  const int32_t c = iround(s.ScrollOffset);
  // The window moves against the scroll offset so that the same 13 places on the arc stay filled:
  // at an offset of 2 it runs from -8 to 4, and adding the offset gives -6 to 6 again.
  for (int64_t L64 = -6 - int64_t{c}; L64 <= 6 - int64_t{c}; ++L64) {
    const int32_t L = static_cast<int32_t>(L64);
    // A higher L is an earlier entry and stands higher on the screen. With the cursor on 0 and
    // last = 9, row 1 shows entry 9; a list shorter than the window repeats its entries.
    const int32_t i = WrapListIndex(int64_t{list.Index()} - L, last);
    const SongRecord* e = list.At(i);
    if (!e) continue;
    const bool cleared = list.Cleared(i);
    const int32_t v = ListRowBrightness(s.ListFade, L);
    uint32_t colour = course ? Grey(cleared ? 192 : 128) : (cleared ? RGB(v, v, 0) : RGB(v, iround(v * 0.5), 0));
    SelectFont font = ListFont;
    const int32_t now = Now();
    if (L == 0) {
      TitleBlock(*e, mode);
      font = InfoFont;
      // Green runs from 0 to v - 1 again and again; the remainder is valid because
      // ListRowBrightness returns at least 1.
      colour = course ? Grey(128 + (now % 256) / 2) : RGB(v, now % v, 0);
    }
    Rect r = ListRowRect(L, s.ScrollOffset);
    if (L == 0) {
      // The cursor row jumps 5 pixels to the right every 300 ms and glides back; halfway f is 0.5
      // and the shift is down to 1 pixel.
      const double f = 1.0 - (now % 300) / 300.0;
      r.left += iround(5 * f * f);
    }
    Text(font, RowText(*e, i, list.HasRecord(i), mode), r, kRowFormat, colour);
    if (L == 0) Header(mode, now);
  }
}

void CourseStages(int32_t mode, int32_t now) {
  const int32_t n = course.CourseInfo.NumSongs;
  const int32_t page = CoursePageStart(now - selectscreen.CursorMoveTime, n);
  for (int32_t st = 0; st < 5 && page + st <= n - 1; ++st) {
    const int32_t k = page + st;
    // NumSongs is not taken as proof that the song is stored; the list ends where the stored songs
    // end.
    if (k < 0 || k >= static_cast<int32_t>(course.CourseSongs.size())) break;
    // The stage being edited blinks, left out for roughly half of every 200 ms.
    if (mode == 6 && k == selectscreen.CourseEditRow && now % 200 > 100) continue;
    const SongRecord& e = course.CourseSongs[static_cast<size_t>(k)];
    Text(ListFont, "[" + std::to_string(k + 1) + "] " + e.Title + " / " + e.Artist, Rect{310, 300 + 12 * st, 609, 358},
         DT_LEFT | DT_SINGLELINE, 0xFFFFFF);
  }
}

void KeyHelp(int32_t mode, int32_t now) {
  // The right edge swings by up to 12 pixels once a second. This sways the right-aligned waiting
  // lines, while the left-aligned key lists stand still.
  const Rect r{300, 380, 640 - (std::abs(500 - now % 1000) / 40), 479 - skin.SysFontCharH};
  // No DT_SINGLELINE here, because these texts hold a line break that it would suppress; the
  // waiting lines need it for DT_BOTTOM to work.
  const uint32_t two = DT_LEFT | DT_TOP;
  const uint32_t one = DT_RIGHT | DT_BOTTOM | DT_SINGLELINE;
  switch (mode) {
    case 0:
      Text(ListFont, "[ESC]:終了 [TAB]:モード切替 [←]:JukeBox選択\r\n[↑/↓/PageUP/PageDN]:選択 [Enter]:決定", r, two, 0xFFFFFF);
      break;
    case 6:
      Text(ListFont, "[ESC]:終了 [TAB]:モード切替\r\n[↑/↓/PageUP/PageDN]:選択 [→/Enter]:開く", r, two, 0xFFFFFF);
      break;
    case 7:
      Text(ListFont, "[ESC]:終了 [TAB]:モード切替 [スペース]:コース編集\r\n[↑/↓/PageUP/PageDN]:選択 [Enter]:コース決定", r, two,
           0xFFFFFF);
      break;
    case 1:
      Text(ListFont, "他のプレイヤーが曲を決定するまでしばらくお待ち下さい。", r, one, 0xFFFFFF);
      break;
    case 2:
      Text(ListFont, "他のプレイヤーの曲読み込み完了を待っています…", r, one, 0xFFFFFF);
      break;
    default:
      break;
  }
}

}  // namespace

void DrawSelectTextLayer() {
  SelectState& s = selectscreen;
  if (!display.BackBuffer) return;
  const int32_t now = Now();
  // Counts down by the real time since the last text frame and must run before Rows, which takes
  // the brightness from it. It may fall far below 0, where every row is fully lit.
  s.ListFade -= static_cast<float>(now - s.LastListFrameTime);
  s.LastListFrameTime = now;

  const int32_t mode = screenstate.ScreenMode;
  SelectList list = selecthooks.List();
  Rows(list, mode);

  if (options.CourseMode && mode != 0) CourseStages(mode, now);
  Text(ListFont, std::to_string(list.Index()) + " / " + std::to_string(list.Last()), Rect{0, 0, 640, 480},
       DT_RIGHT | DT_TOP | DT_SINGLELINE, 0xFFFFFF);
  KeyHelp(mode, now);

  intptr_t hdc = 0;
  // Comes last so that messages lie over the list and the help.
  DrawOverlayMessages(true, hdc);
}

}  // namespace kvt

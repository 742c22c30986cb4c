// The blitter on the hot path: colour-keyed fast blits of sprite-sized and
// BGA-sized pieces, opaque copies, stretches and the clear, at 16 and 32
// bits. Prints the time per call and per megapixel.
#include <chrono>
#include <cstdio>
#include <functional>

#include "platform/surface.h"

using namespace kvt;

namespace {
double timeIt(int reps, const std::function<void()>& f) {
  f();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; i++) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / reps;
}
}  // namespace

int main() {
  for (int bpp : {16, 32}) {
    SurfacePtr back = Surface::Create(640, 480, bpp);
    SurfacePtr sheet = Surface::Create(512, 512, bpp);
    // Half the sheet black (transparent), half coloured, in stripes.
    for (int y = 0; y < 512; y++)
      for (int x = 0; x < 512; x++) sheet->SetPixel(x, y, ((x / 3 + y) & 1) ? sheet->MapRGB(0x40A0FF) : 0);
    Rect note{0, 0, 40, 12}, bga{0, 0, 256, 256}, full{0, 0, 640, 480};
    int n = 0;
    double keyedNote = timeIt(20000, [&] {
      n++;
      back->BltFast((n * 37) % 600, (n * 13) % 460, sheet, &note, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    });
    double keyedBga = timeIt(2000, [&] { back->BltFast(192, 128, sheet, &bga, DDBLTFAST_SRCCOLORKEY); });
    double opaqueBga = timeIt(2000, [&] { back->BltFast(192, 128, sheet, &bga, DDBLTFAST_WAIT); });
    Rect bgaArea{100, 100, 420, 420};
    double stretch = timeIt(1000, [&] { back->Blt(&bgaArea, sheet, &bga, DDBLT_WAIT); });
    double clear = timeIt(2000, [&] { back->BltColorFill(&full, 0); });
    std::printf("%2d bits: keyed 40x12 sprite %.3f us; keyed 256x256 %.1f us (%.0f us/Mpx); opaque 256x256 %.1f us; "
                "stretch 256->320 %.1f us; clear 640x480 %.1f us\n",
                bpp, keyedNote, keyedBga, keyedBga / (256 * 256 / 1e6), opaqueBga, stretch, clear);
  }
  return 0;
}

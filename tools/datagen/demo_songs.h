// The two demo songs: their compositions, the files they need and the
// pictures of their background animations.
#pragma once
#include <string>
#include <vector>

#include "tools/datagen/demo_image.h"
#include "tools/datagen/demo_chart.h"

namespace kvt::datagen {

// A composed chart and everything it names.
struct DemoSong {
  std::string folder;  // below songs/
  std::string file;    // chart file name
  std::vector<std::string> header;
  ChartBuilder* chart = nullptr;
  std::vector<std::pair<std::string, Image>> pictures;  // file name, picture
};

// Each composes its chart into b and fills the song description.
void ComposePrismTransit(ChartBuilder& b, DemoSong& song);
void ComposeTwinCircuit(ChartBuilder& b, DemoSong& song);
std::vector<double> PrismTransitMeasures();
std::vector<double> TwinCircuitMeasures();
constexpr double kPrismTransitBpm = 150.0;
constexpr double kTwinCircuitBpm = 136.0;

// Pictures. Themes pick the colours of a scene.
enum class Theme { Dusk, Sunset, Gold, Night, Cyan, Magenta };
Image DrawStagePicture(const std::string& title, const std::string& artist, const std::string& genre, Theme theme);
Image DrawTitleCard(const std::string& title, Theme theme);
Image DrawGrid(Theme theme, int frame, int frames);
Image DrawStars(int frame);
Image DrawFlash(int kind);
Image DrawPoor(Theme theme);
Image DrawCircuit(Theme theme, int frame, int frames);
Image DrawBlank();

}  // namespace kvt::datagen

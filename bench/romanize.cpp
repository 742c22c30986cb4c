// Romanizing speed of the title scroll: Cvt2ASCII over 10,000 Japanese
// titles (kanji words, kana, katakana loan words, ASCII and brackets, as
// chart titles are) with a 1,000-line dictionary, debug log included.
// Prints the average per title: the first pass (kanji readings looked up
// for the first time) and a second pass over the same titles.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/common/log.h"
#include "engine/romanizer.h"
#include "platform/file_io.h"
#include "platform/kanji_reading.h"

namespace {
const char* kKanjiWords[] = {"夜明", "星空", "恋心", "桜", "夢", "物語", "世界", "永遠", "約束", "未来", "花火", "青空",
                             "月光", "雪", "風", "涙", "記憶", "天使", "悪魔", "旋律", "幻想", "時計", "迷宮", "少女",
                             "東京", "夏祭", "秘密", "奇跡", "運命", "太陽", "海辺", "魔法", "電脳", "革命", "黄昏",
                             "紅蓮", "伝説", "千本", "幸福", "終焉", "彼方", "光", "影", "心臓", "宇宙", "銀河"};
const char* kKana[] = {"の", "に", "を", "と", "へ", "より", "から", "ような", "みたいな", "だけど", "って",
                       "さくら", "ひかり", "きらきら", "ふわふわ", "どきどき", "ありがとう", "さよなら"};
const char* kKatakana[] = {"ラブ", "ドリーム", "スター", "ミラクル", "ファンタジー", "メロディー", "ハート",
                           "ジャンプ", "チョコレート", "パーティー", "シンフォニー", "エレクトリック", "ヴォイス",
                           "トラベラー", "キャンディ", "ショコラ", "ロマンス", "ワールド"};
const char* kAscii[] = {"feat. DJ", "(Remix)", "-HARD-", "2nd", "Ver.2", "EX", "Another", "[7keys]", "ver1.1",
                        "~Long~"};
const char* kBrackets[][2] = {{"「", "」"}, {"『", "』"}, {"【", "】"}, {"～", "～"}, {"(", ")"}};

std::string pick(std::mt19937& g, const char* const* list, size_t n) { return list[g() % n]; }

std::string makeTitle(std::mt19937& g) {
  std::string t;
  int parts = 2 + static_cast<int>(g() % 4);
  for (int i = 0; i < parts; i++) {
    switch (g() % 5) {
      case 0:
      case 1: t += pick(g, kKanjiWords, std::size(kKanjiWords)); break;
      case 2: t += pick(g, kKana, std::size(kKana)); break;
      case 3: t += pick(g, kKatakana, std::size(kKatakana)); break;
      default: t += " " + pick(g, kAscii, std::size(kAscii)) + " "; break;
    }
  }
  if (g() % 4 == 0) {
    auto& b = kBrackets[g() % std::size(kBrackets)];
    t = t + b[0] + pick(g, kKatakana, std::size(kKatakana)) + b[1];
  }
  return t;
}

double passMicros(const std::vector<std::string>& titles, size_t& bytes) {
  auto t0 = std::chrono::steady_clock::now();
  for (const std::string& t : titles) bytes += kvt::Cvt2ASCII(t).size();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return s * 1e6 / static_cast<double>(titles.size());
}
}  // namespace

int main() {
  char tmpl[] = "/tmp/kvt_bench_romanize_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;
  kvt::SetDebugLogPath(dir + "/debug.txt");

  // 1,000 entries: a few that match common words, the rest names and
  // symbols that these titles do not hold.
  std::mt19937 g(2026);
  std::string dict = "★\t*\r\n☆\t*\r\n♪\t*\r\n×\tx\r\n～\t~\r\n東京\tTOKYO\r\nfeat.\tft.\r\n";
  for (int i = 7; i < 1000; i++) {
    dict += "名前" + std::to_string(i) + (i % 3 ? "ア" : "曲") + "\tNAME" + std::to_string(i) + "\r\n";
  }
  kvt::WriteFileAtomic(dir + "/cnvdict.txt", dict);
  int32_t entries = kvt::LoadConvDict(dir + "/cnvdict.txt");

  std::vector<std::string> titles;
  for (int i = 0; i < 10000; i++) titles.push_back(makeTitle(g));

  size_t bytes = 0;
  std::printf("dictionary entries      : %d\n", entries);
  std::printf("kanji readings          : %s\n", kvt::KanjiReadingAvailable() ? "KAKASI" : "none");
  std::printf("example                 : %s -> %s\n", titles[0].c_str(), kvt::Cvt2ASCII(titles[0]).c_str());
  kvt::ResetKanjiReading();
  double first = passMicros(titles, bytes);
  double second = passMicros(titles, bytes);
  // The same with the debug log's lines thrown away: the romanizer's own part.
  kvt::SetDebugLogPath("/dev/null");
  double noLog = passMicros(titles, bytes);
  kvt::SetDebugLogPath(dir + "/debug.txt");
  kvt::SetKanjiReadingDisabledForTest(true);
  double noReading = passMicros(titles, bytes);
  std::printf("per title, first pass   : %8.2f us (target < 20)\n", first);
  std::printf("per title, second pass  : %8.2f us\n", second);
  std::printf("per title, log discarded: %8.2f us\n", noLog);
  std::printf("per title, no readings  : %8.2f us\n", noReading);
  std::printf("(%zu result bytes)\n", bytes);
  std::remove((dir + "/debug.txt").c_str());
  std::remove((dir + "/cnvdict.txt").c_str());
  rmdir(dir.c_str());
  return 0;
}

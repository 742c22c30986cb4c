/*
 * Builds the start-up menu and the key configuration window from toolkit controls and ties them to
 * their models. An event runs in a circle: the control's callback calls the model, the model
 * changes its fields and reports it, and sync copies the fields back into the controls. Both views
 * create their controls once, in the constructor, and keep the ids they need for sync.
 * InstallMenuViews must run before the menu is opened, since it puts both windows into the hooks.
 */
#include "app/menu_view.h"

#include <memory>

#include "app/key_config.h"
#include "app/menu.h"
#include "app/start.h"
#include "engine/common/helpers.h"
#include "platform/dialogs.h"
#include "platform/ui.h"

namespace kvt {
namespace {

constexpr int kTwips = 15;  // per pixel
// The division drops any remainder: 7425 twips are 495 pixels.
int px(int32_t twips) { return twips / kTwips; }

// The key configuration window: drawn from the model's fields.
class KeyConfigView {
 public:
  // The view keeps a reference to the model, and its callbacks hold this, so the model must
  // outlive the view and the view must stay where it is.
  explicit KeyConfigView(KeyConfigWindow& m) : m_(m), f_(px(7425), px(6030), "KeyConfig") {
    f_.Label(px(120), px(120), px(6150) + 40, px(180) + 4,
             "設定したいボタンをクリックして、そのキーを押してください。1,2でも移動可能です。");
    label1_ = f_.Label(px(120), px(360), px(3975), px(255), m_.Label1Caption);
    xy_ = f_.CheckBox(px(5520), px(330), px(1695), px(225), "XY軸移動を検知", [this](bool v) { m_.chkXY_Click(v); });
    f_.SetTooltip(xy_, "方向入力を検知します。結構敏感に反応する設定にしてます。");
    // The lanes' drawing covers the left of the form above the frame.
    lanes_ = f_.Canvas(0, px(600), px(3900), px(3960) - px(600),
                       [this](ui::Painter& p) { drawMarkers(p, false, 0, px(600)); },
                       [this](int x, int y, int b) {
                         // The model expects twips of the whole form, so the canvas's own offset
                         // of 40 pixels is added first: a click at y = 10 arrives as (10 + 40) *
                         // 15 = 750.
                         m_.Form_MouseDown(static_cast<int16_t>(b), 0, static_cast<float>(x * kTwips),
                                           static_cast<float>((y + px(600)) * kTwips));
                       });
    f_.Button(px(3960), px(960), px(1920), px(300), "初期状態", [this] { m_.cmdDefault_Click(); });
    f_.Button(px(6000), px(960), px(1200), px(300), "クリア", [this] { m_.cmdClear_Click(); });
    list_ = f_.List(px(3960), px(1320), px(3240), px(4080), [this](int row) { m_.lstKeyList_Click(row); });
    const TwipRect fr = KeyConfigWindow::kFrame1;
    f_.BeginGroup(px(fr.left), px(fr.top), px(fr.width), px(fr.height), "特殊キー");
    // The canvas sits 2 pixels right of and 14 below the frame's corner. The same two numbers go
    // into the drawing and the mouse position; changed in one place only, clicks would miss the
    // markers.
    f_.Canvas(px(fr.left) + 2, px(fr.top) + 14, px(fr.width) - 4, px(fr.height) - 16,
              [this](ui::Painter& p) { drawMarkers(p, true, 2, 14); },
              [this](int x, int y, int b) {
                m_.Frame1_MouseDown(static_cast<int16_t>(b), 0, static_cast<float>((x + 2) * kTwips),
                                    static_cast<float>((y + 14) * kTwips));
              });
    f_.EndGroup();
    f_.Button(px(4680), px(5520), px(1320), px(345), "設定完了", [this] { m_.cmdOK_Click(); });
    f_.Button(px(6120), px(5520), px(1080), px(360), "キャンセル", [this] { m_.cmdCancel_Click(); });
    // Keys are for binding; none of them works the controls.
    f_.OnKey([](int, bool, bool, bool) { return true; });
    // Closing the window counts as cancelling.
    f_.OnClose([this] { m_.cmdCancel_Click(); });
    // Set last, when all control ids are known, since sync uses them.
    m_.OnChange = [this] { sync(); };
    m_.OnUnload = [this] { f_.Hide(); };
  }
  ~KeyConfigView() {
    // The model outlives the view, and these callbacks would otherwise point at a destroyed
    // object.
    m_.OnChange = nullptr;
    m_.OnUnload = nullptr;
  }
  // Copies every shown field without asking what changed, so the model needs just one kind of
  // notice.
  void sync() {
    f_.SetTitle(m_.Caption.empty() ? "KeyConfig" : m_.Caption);
    f_.SetText(label1_, m_.Label1Caption);
    f_.SetChecked(xy_, m_.ChkXY);
    f_.SetRows(list_, m_.Rows);
    f_.SetIndex(list_, m_.ListIndex);
    f_.Redraw(lanes_);
    f_.Redraw(lanes_ + 0);
    redrawAll();
  }
  void run() {
    // Without this the window would open with the controls as they were built, not with the
    // model's fields.
    sync();
    f_.RunModal();
  }

 private:
  // The id of the frame's canvas is not kept, so a range of ids is redrawn instead. This reaches
  // both drawings as long as their ids stay below 64.
  void redrawAll() {
    // Both drawings show the highlight.
    for (int id = 0; id < 64; id++) f_.Redraw(id);
  }
  // Frame markers are in the frame's twips, the lanes in the form's; the
  // canvas lies at (ox, oy) pixels of its container.
  void drawMarkers(ui::Painter& p, bool frame, int ox, int oy) {
    for (const KeyMarker& k : KeyConfigWindow::Markers()) {
      if (k.inFrame != frame) continue;
      // The canvas's offset is taken off again: in the lanes' drawing, a marker at 840 twips is at
      // pixel 56 of the form and at 56 - 40 = 16 of the canvas.
      int x = px(k.rect.left) - ox, y = px(k.rect.top) - oy, w = px(k.rect.width), h = px(k.rect.height);
      if (k.circle) {
        p.FillEllipse(x, y, w, h, k.color);
        p.FrameEllipse(x, y, w, h, 0xD4D0C8, 2);
      } else {
        p.FillRect(x, y, w, h, k.color);
        p.FrameRect(x, y, w, h, 0xD4D0C8, 2);
      }
    }
    if (frame) {
      static const char* kCaps[] = {"", "ESC", "TAB", "Enter", "Up", "Down", "Left", "Right", "★"};
      // Functions 1 to 8 are the special keys, and entry 0 of the captions is a filler. Each of
      // the eight must have a marker, as the pointer is used unchecked. The caption stands 240
      // twips, 16 pixels, above it.
      for (int16_t f = 1; f <= 8; f++) {
        const KeyMarker* k = KeyConfigWindow::MarkerOf(f);
        p.Text(px(k->rect.left) - ox, px(k->rect.top - 240) - oy, kCaps[f], 0);
      }
      p.Text(px(120) - ox, px(240) - oy, "コントローラー用。キーボード時は不要です。", 0);
      p.Text(px(120) - ox, px(240) - oy + 12, "ESCをSTART、★をSELECTに割り当てると吉。", 0);
    } else {
      p.Text(px(240) - ox, px(840) - oy, "1P", 0);
      p.Text(px(240) - ox, px(2400) - oy, "2P", 0);
      p.Text(px(2400) - ox, px(2280) - oy, "(回転方向)", 0);
      p.Text(px(2340) - ox, px(2520) - oy, "left", 0);
      p.Text(px(3060) - ox, px(2520) - oy, "right", 0);
    }
    // One highlight belongs to the lanes and one to the frame, each in the same twips as its
    // markers. It is drawn last so that it lies on top.
    const auto& h = m_.ShapCurrent[frame ? 1 : 0];
    if (h.visible)
      p.FrameRect(px(h.rect.left) - ox, px(h.rect.top) - oy, px(h.rect.width), px(h.rect.height), 0xFF0000, 3);
  }

  KeyConfigWindow& m_;
  ui::Form f_;
  // The ids the form gives out; -1 until the constructor has made the control.
  int label1_ = -1, xy_ = -1, list_ = -1, lanes_ = -1;
};

// The start-up menu.
class MenuView {
 public:
  // Works on the global frmMenu throughout. ResetMenu assigns to that object in place, so the
  // callbacks still reach it afterwards.
  MenuView() : f_(540, 460, "kelvtorvix startup menu") {
    MenuWindow& m = frmMenu;
    static const char* kTabs[] = {"メイン", "BMS検索", "スキン", "その他"};
    static const char* kFrames[] = {"メイン", "BMS検索パス", "スキンマッパー", "その他の設定"};
    // The buttons only set the model's page; sync then switches the groups.
    for (int i = 0; i < 4; i++) f_.Button(5 + i * 90, 5, 86, 24, kTabs[i], [i] { frmMenu.optFrChg_Click(i); });
    f_.Label(5, 32, 530, 28, "基本的に、設定は項目にマウスカーソルを持っていくと出る「ツールチップ」を参考にしてください。");
    for (int p = 0; p < 4; p++) {
      // All four groups lie on the same spot, and sync leaves just the current one visible.
      // Controls made before EndGroup belong to page p.
      pages_[p] = f_.BeginGroup(5, 60, 530, 395, kFrames[p]);
      buildPage(p);
      f_.EndGroup();
    }
    (void)m;
    f_.OnClose([] { frmMenu.Form_QueryUnload(); });
    f_.OnKey([](int code, bool down, bool ctrl, bool shift) {
      // Only this key pressed with Ctrl is taken, and the model is told it was Tab; anything else
      // is reported as not handled.
      if (down && ctrl && code == 15) {
        frmMenu.Form_KeyDown(ctrl, shift, true);
        return true;
      }
      return false;
    });
    // These hooks hold this, so the view must not be destroyed while they are installed.
    menuhooks.OnChange = [this] { sync(); };
    menuhooks.OnHide = [this] { f_.Hide(); };
  }
  void run() {
    sync();
    f_.RunModal();
  }
  // Runs before the window opens and after each change the model reports. It overwrites the
  // controls, so whatever the user enters must have reached frmMenu by then.
  void sync() {
    MenuWindow& m = frmMenu;
    f_.SetTitle(m.Caption);
    for (int p = 0; p < 4; p++) f_.SetVisible(pages_[p], p == m.Page);
    f_.SetText(userName_, m.txtUserName);
    f_.SetText(wait_, m.txtWait);
    f_.SetText(maxObj_, m.txtMaxObj);
    // Every check and combo needs its control from buildPage. The id arrays start at 0, so one
    // left out would make sync set whichever control has id 0.
    for (int c = 0; c < MenuWindow::CheckCount; c++) f_.SetChecked(checks_[c], m.checks[c]);
    for (int c = 0; c < MenuWindow::ComboCount; c++) f_.SetIndex(combos_[c], m.combos[c]);
    for (int j = 0; j < 3; j++) {
      // The titles are known only after Form_Load, and the index refers to them, so the items are
      // set first.
      f_.SetItems(skinMap_[j], m.skinTitles);
      f_.SetIndex(skinMap_[j], m.cmbSkinMap[j]);
    }
    for (int j = 0; j < 2; j++) f_.SetIndex(scrAlign_[j], m.cmbScrAlign[j]);
    // Two lists side by side, one entry per folder in each, in the order of lstSPath, so a row
    // number is also an index into it.
    std::vector<std::string> rows;
    std::vector<bool> on;
    for (const auto& d : m.lstSPath) {
      rows.push_back(d.folder);
      on.push_back(d.checked);
    }
    f_.SetRows(spath_, rows, on);
    // Off for good once a session is hosted or joined, and for the time of a scan through Enabled.
    f_.SetEnabled(server_, m.cmdServerEnabled && m.Enabled);
    f_.SetEnabled(connect_, m.cmdConnectEnabled && m.Enabled);
  }

 private:
  // Creates the box and files its id under the check's enum value, where sync looks for it. The
  // callback holds a copy of c, as it runs long after this call.
  int check(int x, int y, int w, MenuWindow::Check c, const char* tip = nullptr) {
    int id = f_.CheckBox(x, y, w, 20, MenuWindow::CheckCaption(c), [c](bool v) { frmMenu.Check_Click(c, v); });
    if (tip) f_.SetTooltip(id, tip);
    checks_[c] = id;
    return id;
  }
  int combo(int x, int y, int w, MenuWindow::Combo c, const char* label, const char* tip) {
    // For cmbSkin the list of items is empty here.
    int id = f_.Choice(x, y, w, 22, label, MenuWindow::ComboItems(c), [c](int i) { frmMenu.Combo_Change(c, i); });
    if (tip) f_.SetTooltip(id, tip);
    combos_[c] = id;
    return id;
  }
  // Builds the controls of one page; any p other than 0 to 2 gives the last page. Positions are
  // pixels of the whole form, not of the group.
  void buildPage(int p) {
    using M = MenuWindow;
    if (p == 0) {
      f_.Button(15, 80, 110, 44, "起動", [] { frmMenu.cmdNorm_Click(); });
      server_ = f_.Button(135, 80, 110, 24, "サーバー起動", [] { frmMenu.cmdServer_Click(); });
      f_.SetTooltip(server_, "自らをサーバーとして起動します。");
      connect_ = f_.Button(250, 80, 70, 24, "接続", [] { frmMenu.cmdConnect_Click(); });
      f_.SetTooltip(connect_, "サーバーへ接続します。");
      f_.Button(330, 80, 130, 24, "キーコンフィグ", [] { frmMenu.cmdKeyCfg_Click(); });
      f_.Label(135, 106, 120, 18, "ネットワーク");
      // The typed name stays in the model until one of the start or network buttons copies it into
      // the settings.
      userName_ = f_.Input(230, 126, 110, 22, "あなたの名前:", frmMenu.txtUserName,
                           [](const std::string& t) { frmMenu.txtUserName = t; });
      f_.Label(345, 128, 190, 18, "※スコアランクのデフォルト名にもなります。");
      // The wait text is only kept as typed; nothing here turns it into a number.
      wait_ = f_.Input(15, 152, 40, 22, "", frmMenu.txtWait, [](const std::string& t) { frmMenu.txtWait = t; });
      f_.Label(58, 154, 100, 18, "秒後に再生開始");
      f_.Label(15, 180, 100, 18, "基本設定");
      combo(120, 198, 110, M::cmbWAVMode, "WAVEロード方法:", "逐次読み込みはHDDが速い場合は効果があります。");
      combo(120, 222, 110, M::cmbBGAMode, "BMPロード方法:", "BGAの逐次読み込みはお勧めしません");
      check(15, 246, 240, M::chkBGARelease, "プレイ中BGAが必要なくなった時点でメモリから解放します。");
      combo(120, 268, 110, M::cmbCourse, "Course play時:", "メモリーが裕福な環境は一括でokです。普通は曲ごとがいいかも。");
      combo(120, 292, 130, M::cmbScrColors, "画面色数:", "画面色数は基本的に16bitで。8bitはかなり荒れます。");
      check(15, 316, 240, M::chkDontStretch, "拡大処理を行わないようにします。遅いグラフィック用。");
      combo(120, 338, 130, M::cmbSkin, "スキン:", "使用するスキンファイルを選択します。ゲーム中もF9キーで切り替え可能です。");
      f_.Label(15, 364, 250, 18, "※遅いときはこの辺弄るといいかもー");
      f_.Label(280, 180, 100, 18, "曲セレ関連");
      check(280, 198, 250, M::chkPreview, "曲セレ時にその曲をプレビューできます。");
      check(280, 220, 250, M::chkEndless, "Endlessモードの時に1p曲以外が出なくなります。");
      check(280, 242, 250, M::chkNoSmooth, "曲リストをスムーズにスクロールしません。");
      check(280, 264, 250, M::chkClearList, "クリアした曲はリストで文字色が変わります。但し仮実装");
      f_.Label(280, 288, 100, 18, "プレイ関連");
      combo(360, 306, 150, M::cmbDrawLimit, "DrawLimit:",
            "描画制限を行います。制限するほど軽くはなりますがかなりアレです。プレイ中もF11キーで切り替え可能です");
      check(280, 330, 120, M::chkDirectBlt, "FlipではなくBltを行います。必要時のみチェックしてください");
      check(400, 330, 120, M::chkNoWait,
            "垂直回帰信号と同期しません。必要時のみチェックしてください。(特にDirectBlt時は不安定になります。)");
      check(280, 352, 250, M::chkRealtimeStretch, "G400等で通常ではBGA拡大がまともに動かないときにチェックしてください。");
      check(280, 374, 250, M::chkcourseShowSBG, "コースの曲の変わり目でステージ画像を表示します");
    } else if (p == 1) {
      f_.Label(15, 80, 510, 36,
               "検索対象をチェックして「検索開始」してください。検索開始を押すまでリストは保存されません。\n"
               "追加はリストに直接フォルダをドラッグ&ドロップしてもOKです。");
      // The three callbacks handle selecting a row, ticking it and dropping paths on the list. The
      // selected row is what the remove button works on.
      spath_ = f_.CheckList(
          15, 120, 400, 280, [](int row) { frmMenu.lstSPathIndex = row; },
          [](int row, bool on) {
            // A row outside the list is ignored. The tick goes straight into the model and is
            // written to the file only when a search starts.
            if (row >= 0 && row < static_cast<int>(frmMenu.lstSPath.size()))
              frmMenu.lstSPath[static_cast<size_t>(row)].checked = on;
          },
          [](const std::vector<std::string>& paths) { frmMenu.lstSPath_OLEDragDrop(paths); });
      f_.SetTooltip(spath_, "エクスプローラからフォルダをドラッグ&ドロップでも追加できます");
      int add = f_.Button(425, 120, 100, 24, "追加", [] { frmMenu.cmdAdd_Click(0); });
      f_.SetTooltip(add, "追加は左のリストへドラッグ&ドロップでも行えます。");
      f_.Button(425, 148, 100, 24, "削除", [] { frmMenu.cmdAdd_Click(1); });
      check(425, 176, 105, MenuWindow::chkNoConfirm);
      check(425, 200, 105, MenuWindow::chkNoLimit, "検索する階層を制限しません。");
      f_.Button(425, 370, 100, 28, "検索開始", [] { frmMenu.cmdSStart_Click(); });
    } else if (p == 2) {
      static const char* kStyles[] = {"1P:", "2P:", "DP:"};
      // Created without items; sync fills in the skin titles.
      for (int j = 0; j < 3; j++)
        skinMap_[j] = f_.Choice(60, 90 + 28 * j, 300, 22, kStyles[j], {}, [j](int i) { frmMenu.cmbSkinMap_Change(j, i); });
      f_.Label(15, 180, 150, 18, "スクラッチ配置");
      // Only the first two style names are used, one for each side. Item 0 is left and item 1
      // right, as cmbScrAlign_Change expects.
      for (int j = 0; j < 2; j++)
        scrAlign_[j] = f_.Choice(60, 200 + 28 * j, 80, 22, kStyles[j], {"左", "右"},
                                 [j](int i) { frmMenu.cmbScrAlign_Change(j, i); });
      f_.Label(15, 270, 510, 40,
               "それぞれの時にロードするスキンを割り当てます。なお、プレイ中に変更(F9キー)した場合はそのファイル名が保存されます。");
    } else {
      check(15, 90, 200, MenuWindow::chkDebugDisp);
      check(15, 114, 200, MenuWindow::chkHalfsize);
      check(15, 138, 400, MenuWindow::chkWindowed);
      // Each edit goes through the model, which keeps the text and stores the number it begins
      // with.
      maxObj_ = f_.Input(140, 170, 100, 22, "内部オブジェ数上限:", frmMenu.txtMaxObj,
                         [](const std::string& t) { frmMenu.txtMaxObj_Change(t); });
      f_.SetTooltip(maxObj_, "内部で確保するオブジェ配列の数を指定します。コース時で曲多いと固まる時に。");
      f_.Label(250, 172, 200, 18, "ヘタに弄ると死にます。");
    }
  }

  ui::Form f_;
  int pages_[4] = {};
  int checks_[MenuWindow::CheckCount] = {};
  int combos_[MenuWindow::ComboCount] = {};
  int skinMap_[3] = {}, scrAlign_[2] = {};
  int spath_ = -1, userName_ = -1, wait_ = -1, maxObj_ = -1, server_ = -1, connect_ = -1;
};

}  // namespace

void InstallMenuViews() {
  // Without a toolkit the hooks stay as they are, so an empty ShowKeyConfig makes the key
  // configuration button do nothing.
  if (!ui::Available()) return;
  SetFolderChooser([](intptr_t, const std::string& title) { return ChooseFolder(title); });
  menuhooks.ShowKeyConfig = [] {
    // The model is declared before the view so that it is destroyed after it. The view also comes
    // before Form_Load, so its callbacks are already in place while the model loads.
    KeyConfigWindow model;
    KeyConfigView view(model);
    model.Form_Load();
    view.run();
    model.Unload();
  };
  starthooks.ShowMenuModal = [] {
    // Kept to the end of the process: the program ends inside the game.
    static MenuView* view = new MenuView();
    // A later call shows the same window again, and run first brings it up to date with frmMenu.
    view->run();
  };
}

}  // namespace kvt

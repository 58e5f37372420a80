// What the governed views may do, where downloads land, and what "No
// molestar" does to the panes and notifications.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "fakes/fake_host.h"
#include "policy/do_not_disturb.h"
#include "policy/downloads.h"
#include "policy/navigation.h"
#include "util/engine_url.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using D = NavigationDecision;
using G = Governed;
using R = NavigationRoute;
using T = NavigationType;
using W = NewWindowTarget;
using Strings = std::vector<std::string>;
using fake::Rig;
using nlohmann::json;

// Addresses every browser takes though a strict URI check refuses them.
const std::pair<const char*, const char*> kBrowserValid[] = {
    {"https://host.example/path?f[a]=1|2", "host.example"},
    {"https://host.example/100%/x", "host.example"},
    {"https://[::1]:8443/x", "[::1]"},
    {"https://user:p%40ss@host.example:81/", "host.example"},
    {"http://127.0.0.1:8080?q", "127.0.0.1"},
};

TEST(EngineUrlTest, HostsTheLocalPageAndItsFolderAsTheEngineWritesThem) {
  for (const auto& [url, host] : kBrowserValid) EXPECT_EQ(readEngineUrl(url)->host, host) << url;
  for (const char* none : {"", ":x", "pagina.html", "1http://a/"})
    EXPECT_FALSE(readEngineUrl(none));
  const std::string page = "/opt/q v/web/index.html";
  for (const char* shows :
       {"file:///opt/q%20v/web/index.html?a#b", "file://localhost/opt/q%20v/web/index.html"})
    EXPECT_TRUE(showsFile(shows, page)) << shows;
  for (const char* other : {"file:///opt/q%20v/web/index.htm", "https://opt/q%20v/web/index.html",
                            "file://evil/opt/q%20v/web/index.html"})
    EXPECT_FALSE(showsFile(other, page)) << other;
  EXPECT_FALSE(showsFile(std::nullopt, page));
  for (const char* inside : {"file:///opt/q%20v/web/a/b.html?x#..", "file:///opt/q%20v/web/...x"})
    EXPECT_TRUE(inFolder(inside, "/opt/q v/web")) << inside;
  for (const char* outside :
       {"file:///opt/q%20v/web", "file:///opt/q%20v/web/", "file:///opt/q%20v/webs/a.html",
        "file:///opt/q%20v/web/..%2F..%2Fetc/passwd", "file:///opt/q%20v/web/%2e%2e/x",
        "file:///opt/q%20v/web/./a.html", "file://evil/opt/q%20v/web/a.html",
        "https://x/opt/q%20v/web/a.html"})
    EXPECT_FALSE(inFolder(outside, "/opt/q v/web")) << outside;
  EXPECT_FALSE(inFolder("file:///a.html", ""));
}

// Who asks: the local page's own document, a frame inside the main view or
// another document in it, or a pane; and whether a press of the user's is
// behind it. Only the first needs no press to reach the browser.
constexpr G kFrom[] = {G::LocalPage, G::MainView, G::Pane};
const std::pair<Requester, const char*> kAskers[] = {
    {{true, false}, "own document"}, {{false, false}, "frame"}, {{false, true}, "frame, pressed"}};

TEST(NavigationRuleTest, AClickedLinkLeavesForTheBrowserOnlyWhenTheUserAskedAndElseStays) {
  const std::tuple<std::optional<std::string>, T, bool, R> clicks[] = {
      {"https://a.example/f.pdf", T::LinkActivated, true, R::Download},
      {std::nullopt, T::LinkActivated, false, R::InPlace},
      {"pagina.html", T::LinkActivated, false, R::InPlace},
      {"https://a.example/", T::Other, false, R::InPlace},
      {"mailto:x@a.example", T::Other, false, R::InPlace},
      {"file:///etc/passwd", T::Other, false, R::InPlace},
      {"mailto:x@a.example", T::LinkActivated, false, R::Stay},
      {"tel:+34600000000", T::LinkActivated, false, R::Stay},
      {"view-source:https://a.example/", T::LinkActivated, false, R::Stay},
      {"HTTPS://a.example/", T::LinkActivated, false, R::Stay},
      {"file:///etc/passwd", T::LinkActivated, false, R::Stay},
      {"file:///app/web/../../etc/passwd", T::LinkActivated, false, R::Stay},
  };
  for (G from : kFrom)
    for (const auto& [requester, who] : kAskers)
      for (const auto& [url, type, download, expected] : clicks)
        EXPECT_EQ(navigationRule({url, type, download, requester}, from, "/app/web"), expected)
            << url.value_or("(no url)") << " " << who;

  // The rows that depend on who asked: the main view (either document) keeps
  // the files of its own folder; only the local page's own document or a press
  // sends a web link to the browser.
  // url, who asks, then the route from the local page, the main view and a pane
  const std::tuple<const char*, Requester, std::array<R, 3>> rows[] = {
      {"file:///app/web/otra.html", {false, false}, {R::InPlace, R::InPlace, R::Stay}},
      {"http://a.example/", {true, false}, {R::Browser, R::Unasked, R::Unasked}},
      {"https://a.example/", {false, false}, {R::Unasked, R::Unasked, R::Unasked}},
      {"https://a.example/", {false, true}, {R::Browser, R::Browser, R::Browser}},
  };
  for (const auto& [url, requester, expected] : rows)
    for (size_t i = 0; i < std::size(kFrom); ++i)
      EXPECT_EQ(navigationRule({url, T::LinkActivated, false, requester}, kFrom[i], "/app/web"),
                expected[i])
          << url << " " << requester.topFrame << requester.gesture << " from " << i;
}

TEST(NewWindowRuleTest, OnlyWebUrlsGoAnywhereAndOnlyTheUserOrTheLocalPageSendsThemOut) {
  for (G from : kFrom)
    for (const auto& [requester, who] : kAskers)
      for (const char* url : {"about:blank", "mailto:x@discord.com", "HTTPS://discord.com/"})
        EXPECT_EQ(newWindowRule(url, requester, from, "discord"), W::Drop) << url << " " << who;
  EXPECT_EQ(newWindowRule(std::nullopt, {true, true}, G::LocalPage, "discord"), W::Drop);

  const std::tuple<const char*, Requester, std::array<W, 3>> rows[] = {
      {"https://cdn.discordapp.com/a", {false, false}, {W::Unasked, W::Unasked, W::RequestingPane}},
      {"https://discord.com/c/1", {true, false}, {W::Browser, W::Unasked, W::RequestingPane}},
      {"https://example.com/discord", {true, false}, {W::Browser, W::Unasked, W::Unasked}},
      {"https://discord:x@example.com/", {false, true}, {W::Browser, W::Browser, W::Browser}},
      {"https:///discord", {false, true}, {W::Browser, W::Browser, W::Browser}},
  };
  for (const auto& [url, requester, expected] : rows)
    for (size_t i = 0; i < std::size(kFrom); ++i)
      EXPECT_EQ(newWindowRule(url, requester, kFrom[i], "discord"), expected[i])
          << url << " " << requester.topFrame << requester.gesture << " from " << i;
}

TEST(NavigationTest, TheDelegateTrustsOnlyTheLocalPageAndSendsWhatLeavesToTheBrowser) {
  fake::Rig rig;
  rig.launch();
  auto& main = rig.mainView();
  const Requester own{true, false};
  auto decide = [&](const char* url, T type) {
    return rig.delegate->decideNavigation(main, {url, type, false, own});
  };
  EXPECT_EQ((std::tuple{decide("https://a.example/x", T::LinkActivated),
                        decide("mailto:x@a.example", T::LinkActivated),
                        decide("https://a.example/y", T::Other)}),
            (std::tuple{D::Cancel, D::Cancel, D::Allow}));
  rig.delegate->newWindowRequested(main, "https://discord.com/channels/1", own);

  rig.post(R"({"cmd":"web","slot":"a","url":"https://discord.com/app"})");
  rig.post(R"({"cmd":"web","slot":"b","url":"https://discord.com/app"})");
  auto& a = rig.web("a");
  for (const char* url :
       {"https://discord.com/channels/1/2", "https://example.com/sin", "about:blank"})
    rig.delegate->newWindowRequested(a, url, own);
  rig.delegate->newWindowRequested(a, "https://example.com/con", {false, true});
  EXPECT_EQ(a.loads.back(), "request https://discord.com/channels/1/2");
  EXPECT_EQ(rig.web("b").loads.size(), 1u);
  // Once the main view shows another document, its own windows need a press too.
  main.navigate("https://elsewhere.example/");
  rig.delegate->newWindowRequested(main, "https://example.com/fuera", own);
  EXPECT_EQ(rig.opened, (Strings{"https://a.example/x", "https://discord.com/channels/1",
                                 "https://example.com/con"}));
  EXPECT_EQ(rig.views.size(), 3u);
}

std::string repeat(const std::string& s, int n) { return n > 0 ? s + repeat(s, n - 1) : ""; }

TEST(DownloadsTest, HostileSuggestionsBecomeOnePlainFreeNameInsideTheDownloadsFolder) {
  const std::pair<std::string, std::string> cases[] = {
      {"Informe final (v2).tar.gz", "Informe final (v2).tar.gz"},
      {"año ñ €.txt", "año ñ €.txt"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\Windows\\win.ini", "win.ini"},
      {"a/..", "descarga"},
      {"", "descarga"},
      {" . . ", "descarga"},
      {"a\nb\r\tc\x7f.pdf", "abc.pdf"},
      {std::string("x\0y.pdf", 7), "xy.pdf"},
      // Over the file system's 255 bytes: the stem gives way, on a character boundary.
      {std::string(300, 'a') + ".pdf", std::string(251, 'a') + ".pdf"},
      {repeat("ñ", 150) + ".txt", repeat("ñ", 125) + ".txt"},
      {std::string(300, 'x'), std::string(255, 'x')},
  };
  for (const auto& [suggested, expected] : cases)
    EXPECT_EQ(safeFileName(suggested), expected) << suggested;
  const std::pair<std::string, std::string> numbered[] = {
      {"informe.pdf", "informe (3).pdf"},
      {"datos.tar.gz", "datos.tar (3).gz"},
      {"LEEME", "LEEME (3)."},
      {".config.json", ".config (3).json"},
      {"a..b", "a. (3).b"},
      {std::string(251, 'a') + ".pdf", std::string(247, 'a') + " (3).pdf"},
      {std::string(255, 'x'), std::string(250, 'x') + " (3)."},
      {"a." + std::string(200, 'e'), "a." + std::string(200, 'e') + " (3)."},  // no extension
  };
  for (const auto& [name, expected] : numbered) EXPECT_EQ(numberedName(name, 3), expected) << name;

  // Destinations: free names inside a freshly made downloads folder.
  std::string pattern = (fs::temp_directory_path() / "qv-descargas-XXXXXX").string();
  const fs::path home = mkdtemp(pattern.data());
  fake::Rig rig;
  rig.downloads = (home / "Descargas").string();
  rig.launch();
  const fs::path dl = rig.downloads;
  auto dest = [&](const char* name) { return fs::path(rig.delegate->downloadDestination(name)); };

  EXPECT_EQ(dest("informe.pdf"), dl / "informe.pdf");
  EXPECT_TRUE(fs::is_directory(dl));
  std::ofstream(dl / "informe.pdf") << "x";
  std::ofstream(dl / "passwd") << "mine";
  fs::create_directory(dl / "informe (1).pdf");
  fs::create_symlink("/nonexistent/qv-target", dl / "informe (2).pdf");
  EXPECT_EQ(dest("informe.pdf"), dl / "informe (3).pdf");
  EXPECT_EQ(dest("/etc/passwd"), dl / "passwd (1).");
  fs::remove_all(home);
}

TEST(QuietHoursTest, APeriodBelongsToTheDayItStartsOnAndMayRunPastMidnight) {
  const QuietHours friNight{true, 22 * 60, 7 * 60, {false, false, false, false, true}};
  const QuietHours lunch{true, 13 * 60, 14 * 60, {true}}, allMonday{true, 0, 0, {true}};
  const std::tuple<const QuietHours*, int, int, bool> cases[] = {
      // weekday (0 Monday), minute
      {&friNight, 4, 22 * 60, true},
      {&friNight, 4, 22 * 60 - 1, false},
      {&friNight, 5, 3 * 60, true},
      {&friNight, 5, 7 * 60, false},
      {&friNight, 5, 23 * 60, false},
      {&friNight, 4, 3 * 60, false},  // Thursday's night
      {&lunch, 0, 13 * 60, true},
      {&lunch, 0, 14 * 60, false},
      {&lunch, 1, 13 * 60 + 30, false},
      {&allMonday, 0, 0, true},
      {&allMonday, 0, kMinutesPerDay - 1, true},
      {&allMonday, 1, 0, false},
  };
  for (const auto& [hours, weekday, minute, quiet] : cases) {
    EXPECT_EQ(isQuiet(*hours, {weekday, minute}), quiet) << weekday << " " << minute;
    EXPECT_FALSE(isQuiet({false, hours->start, hours->end, hours->days}, {weekday, minute}));
  }
  auto kept = quietHoursFrom(toJson(friNight));
  ASSERT_TRUE(kept);
  EXPECT_EQ(toJson(*kept),
            json::parse(R"({"activo":true,"inicio":1320,"fin":420,"dias":["vie"]})"));
  for (const char* bad :
       {R"({"inicio":0,"fin":60,"dias":[]})", R"({"activo":true,"inicio":1440,"fin":0,"dias":[]})",
        R"({"activo":true,"inicio":-1,"fin":0,"dias":[]})",
        R"({"activo":true,"inicio":0,"fin":60,"dias":["lunes"]})", "[]"})
    EXPECT_FALSE(quietHoursFrom(json::parse(bad))) << bad;
}

// Whether a muted pane really stays silent, and the summary on the desktop,
// are the end-to-end suite's.
TEST(DoNotDisturbTest, MutesEveryPaneHoldsNoticesAndFollowsTheQuietHoursAcrossRestarts) {
  Rig rig;
  rig.time = 1800309570;  // a Monday, 21:59:30 in the fake's UTC
  rig.launch();
  const auto& ventana = rig.menus.at(2).items.at(3);
  EXPECT_EQ(std::tuple(ventana.title, ventana.key, ventana.checkable),
            std::tuple("No molestar", 'd', true));
  rig.post(R"({"cmd":"web"})");
  rig.post(R"({"cmd":"video","id":"abc"})");
  rig.web("web").navigate("https://discord.com/channels/1");
  rig.delegate->sitioWeb("exness");
  auto muted = [&] {
    return std::count_if(rig.views.begin(), rig.views.end(), [](auto* v) { return v->muted; });
  };
  auto notice = [](bool on, bool scheduled, const char* hours) {
    return Rig::notice(
        "noMolestar",
        json{{"activo", on}, {"porHorario", scheduled}, {"horario", json::parse(hours)}}.dump());
  };
  const char* none = R"({"activo":false,"inicio":1320,"fin":420,"dias":[]})";
  const char* monday = R"({"activo":true,"inicio":1320,"fin":420,"dias":["lun"]})";

  rig.replies().clear();
  rig.runMenu("noMolestar");
  EXPECT_EQ(muted(), 3);  // not the page itself
  rig.post(R"({"cmd":"web","slot":"nuevo","url":"https://otro.example/"})");
  EXPECT_TRUE(rig.web("nuevo").muted);
  EXPECT_FALSE(rig.delegate->deliversNotification(rig.mainView()));
  EXPECT_FALSE(rig.delegate->deliversNotification(rig.web("web")));  // still counted on the page
  EXPECT_EQ(rig.replies(), (Strings{notice(true, false, none), Rig::notice("avisoChat")}));
  EXPECT_EQ(rig.checkedItems["noMolestar"], true);

  rig.launch();  // kept, with what it held
  EXPECT_EQ(rig.checkedItems["noMolestar"], true);
  EXPECT_FALSE(rig.delegate->deliversNotification(rig.mainView()));
  rig.post(R"({"cmd":"noMolestar","activo":false})");
  EXPECT_EQ(rig.notified,
            Strings{"No molestar terminado: Mientras estaba activo llegaron 3 avisos."});
  EXPECT_TRUE(rig.delegate->deliversNotification(rig.mainView()));

  // The quiet hours: Monday 22:00 until Tuesday 07:00, looked at every minute.
  rig.post(
      R"({"cmd":"noMolestar","horario":{"activo":true,"inicio":1320,"fin":420,"dias":["mar","mar"]}})");
  rig.post(
      R"({"cmd":"noMolestar","horario":{"activo":true,"inicio":1320,"fin":420,"dias":"lun"}})");
  EXPECT_EQ(rig.debugLines.back(),
            "puente: mensaje descartado: \"noMolestar\" con un horario ilegible");
  rig.post(std::string(R"({"cmd":"noMolestar","horario":)") + monday + "}");
  rig.replies().clear();
  rig.advance(31);
  EXPECT_EQ(rig.replies(), Strings{notice(true, true, monday)});
  rig.post(R"({"cmd":"web","slot":"otro"})");
  EXPECT_TRUE(rig.web("otro").muted);
  rig.advance(9 * 3600);  // Tuesday, 07:00
  EXPECT_FALSE(rig.web("otro").muted);
  // The next Monday at 22:00, switched off by hand for that night.
  rig.advance(7 * 86400 - 9 * 3600);
  EXPECT_TRUE(rig.web("otro").muted);
  rig.post(R"({"cmd":"noMolestar","activo":false})");
  rig.advance(3600);
  EXPECT_FALSE(rig.web("otro").muted);
  rig.advance(8 * 3600);
  rig.launch();
  EXPECT_EQ(rig.checkedItems["noMolestar"], false);
  rig.advance(7 * 86400 - 9 * 3600);  // kept across the restart
  EXPECT_EQ(rig.checkedItems["noMolestar"], true);
  EXPECT_EQ(rig.notified.size(), 1u);  // nothing held, nothing to tell
}

}  // namespace
}  // namespace qv

// Navigation and new-window decisions: the two tables, then the Delegate
// carrying them out against the fakes.
#include <gtest/gtest.h>

#include "fakes/fake_host.h"
#include "policy/navigation_rules.h"
#include "util/engine_url.h"

namespace qv {
namespace {

using fake::FakeWebView;
using fake::Rig;
using D = NavigationDecision;
using T = NavigationType;

// Addresses every browser takes though a strict URI check refuses them, as
// the engine reports them: each is a web link with the host shown.
struct BrowserValid {
  const char* url;
  const char* host;
} const kBrowserValid[] = {
    {"https://host.example/path?f[a]=1|2", "host.example"},
    {"https://host.example/100%/x", "host.example"},
    {"https://host.example/a#b#c", "host.example"},
    {"https://xn--bcher-kva.example/", "xn--bcher-kva.example"},
    {"https://[::1]:8443/x", "[::1]"},
    {"https://user:p%40ss@host.example:81/", "host.example"},
    {"https://host.example/{a}^`", "host.example"},
    {"http://127.0.0.1:8080?q", "127.0.0.1"},
};

TEST(EngineUrl, SchemeHostAndPathAsTheEngineParsedThem) {
  for (const auto& c : kBrowserValid) {
    auto parts = readEngineUrl(c.url);
    ASSERT_TRUE(parts) << c.url;
    EXPECT_EQ(parts->host, c.host) << c.url;
    EXPECT_TRUE(parts->scheme.starts_with("http")) << c.url;
  }
  EXPECT_EQ(readEngineUrl("file:///a%20b/web/index.html?x#y")->path, "/a%20b/web/index.html");
  EXPECT_EQ(readEngineUrl("about:blank")->host, "");
  for (const char* none : {"", ":x", "pagina.html", "//a.example/x", "1http://a/"})
    EXPECT_FALSE(readEngineUrl(none)) << none;
  // The bridge page: the file itself, any query or fragment, nothing else.
  const std::string page = "/opt/q v/web/index.html";
  for (const char* shows :
       {"file:///opt/q%20v/web/index.html", "file:///opt/q%20v/web/index.html?a#b",
        "file://localhost/opt/q%20v/web/index.html"})
    EXPECT_TRUE(showsFile(shows, page)) << shows;
  for (const char* other : {"file:///opt/q%20v/web/index.htm", "https://opt/q%20v/web/index.html",
                            "file://evil/opt/q%20v/web/index.html", "about:blank"})
    EXPECT_FALSE(showsFile(other, page)) << other;
  EXPECT_FALSE(showsFile(std::nullopt, page));
}

TEST(NavigationRule, FirstMatchingRuleDecides) {
  struct Case {
    std::optional<std::string> url;
    T type;
    bool download;
    D expected;
  } cases[] = {
      // A download wins over the link click to the browser.
      {"https://a.example/f.pdf", T::LinkActivated, true, D::Download},
      {std::nullopt, T::LinkActivated, true, D::Download},
      {std::nullopt, T::LinkActivated, false, D::Allow},
      // No scheme: stays in place.
      {"pagina.html", T::LinkActivated, false, D::Allow},
      {"", T::LinkActivated, false, D::Allow},
      // Web links the user clicks leave for the browser.
      {"https://a.example/", T::LinkActivated, false, D::Cancel},
      {"http://a.example/", T::LinkActivated, false, D::Cancel},
      {"httpx://a.example/", T::LinkActivated, false, D::Cancel},
      // The prefix is case-sensitive.
      {"HTTPS://a.example/", T::LinkActivated, false, D::Allow},
      // Other schemes stay, clicked or not.
      {"mailto:x@a.example", T::LinkActivated, false, D::Allow},
      {"file:///res/web/index.html", T::LinkActivated, false, D::Allow},
      {"about:blank", T::LinkActivated, false, D::Allow},
      // Web loads that are not clicks stay in place.
      {"https://a.example/", T::Other, false, D::Allow},
      {"http://a.example/", T::Other, false, D::Allow},
  };
  for (const auto& c : cases) {
    NavigationAction action{c.url, c.type, c.download};
    EXPECT_EQ(navigationRule(action), c.expected) << c.url.value_or("(no url)");
  }
  for (const auto& c : kBrowserValid) {
    EXPECT_EQ(navigationRule({c.url, T::LinkActivated, false}), D::Cancel) << c.url;
    EXPECT_EQ(newWindowRule(c.url, false, "discord"), NewWindowTarget::Browser) << c.url;
  }
}

TEST(NewWindowRule, OnlyWebUrlsGoAnywhereAndPanesKeepTheirOwnHost) {
  using W = NewWindowTarget;
  struct Case {
    std::optional<std::string> url;
    bool fromPane;
    W expected;
  } cases[] = {
      {std::nullopt, true, W::Drop},
      {"canal/123", true, W::Drop},
      {"about:blank", true, W::Drop},
      {"about:blank", false, W::Drop},
      {"mailto:x@discord.com", true, W::Drop},
      {"HTTPS://discord.com/", true, W::Drop},
      {"https://discord.com/channels/1", true, W::RequestingPane},
      {"https://cdn.discordapp.com/a.png", true, W::RequestingPane},
      {"http://discord.gg/x", true, W::RequestingPane},
      {"https://discord.com/channels/1?f[a]=1|2", true, W::RequestingPane},
      {"https://discord.com/channels/1", false, W::Browser},
      {"https://example.com/?discord", true, W::Browser},
      {"https://example.com/discord", true, W::Browser},
      {"https://discord:x@example.com/", true, W::Browser},
      {"https://Discord.com/", true, W::Browser},
      // No host never holds the fragment.
      {"https:discord", true, W::Browser},
      {"https:///discord", true, W::Browser},
      {"https://example.com/", false, W::Browser},
  };
  for (const auto& c : cases)
    EXPECT_EQ(newWindowRule(c.url, c.fromPane, "discord"), c.expected)
        << c.url.value_or("(no url)") << (c.fromPane ? " from a pane" : " from the main view");
}

struct NavigationTest : ::testing::Test {
  Rig rig;
  void SetUp() override { rig.launch(); }
};

TEST_F(NavigationTest, OnlyACancelledClickReachesTheBrowser) {
  auto& view = rig.mainView();
  auto loadsBefore = view.loads;
  EXPECT_EQ(rig.delegate->decideNavigation(view, {"https://a.example/x", T::LinkActivated, false}),
            D::Cancel);
  EXPECT_EQ(rig.delegate->decideNavigation(view, {"https://a.example/y", T::Other, false}),
            D::Allow);
  EXPECT_EQ(rig.delegate->decideNavigation(view, {"https://a.example/z", T::LinkActivated, true}),
            D::Download);
  EXPECT_EQ(rig.browser.opened, std::vector<std::string>{"https://a.example/x"});
  EXPECT_EQ(view.loads, loadsBefore);
}

TEST_F(NavigationTest, NewWindowFromTheMainViewGoesToTheBrowserWhateverTheHost) {
  auto& view = rig.mainView();
  auto loadsBefore = view.loads;
  rig.delegate->newWindowRequested(view, "https://discord.com/channels/1");
  rig.delegate->newWindowRequested(view, "about:blank");
  rig.delegate->newWindowRequested(view, std::nullopt);
  EXPECT_EQ(rig.browser.opened, std::vector<std::string>{"https://discord.com/channels/1"});
  EXPECT_EQ(view.loads, loadsBefore);
  EXPECT_EQ(rig.app.views.size(), 1u);
}

TEST_F(NavigationTest, NewWindowFromAPaneStaysInThatPaneForItsOwnHost) {
  rig.post(R"({"cmd":"web","slot":"a","url":"https://discord.com/app"})");
  rig.post(R"({"cmd":"web","slot":"b","url":"https://discord.com/app"})");
  ASSERT_EQ(rig.delegate->panesWeb().size(), 2u);
  auto& a = static_cast<FakeWebView&>(*rig.delegate->panesWeb().at("a"));
  auto& b = static_cast<FakeWebView&>(*rig.delegate->panesWeb().at("b"));
  auto bLoads = b.loads;
  auto mainLoads = rig.mainView().loads;

  rig.delegate->newWindowRequested(a, "https://discord.com/channels/1/2");
  rig.delegate->newWindowRequested(a, "https://example.com/");
  rig.delegate->newWindowRequested(a, "about:blank");

  ASSERT_FALSE(a.loads.empty());
  EXPECT_EQ(a.loads.back(), "request https://discord.com/channels/1/2");
  EXPECT_EQ(b.loads, bLoads);
  EXPECT_EQ(rig.mainView().loads, mainLoads);
  EXPECT_EQ(rig.browser.opened, std::vector<std::string>{"https://example.com/"});
}

}  // namespace
}  // namespace qv

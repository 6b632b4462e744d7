/*
 * Tests select_stories, which picks and orders a slice of Historia values. Stories are ranked by
 * outlet count, then article count, then update time, with input order breaking ties. A favourite
 * pass keeps up to eight stories per favourite outlet, a region pass fills per-region quotas, and
 * a fill tops the result up towards 480 stories. The story and ids helpers build inputs and read
 * results, and favourite_pass isolates what the favourite pass alone took.
 */
#include "clustering/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "clustering/fixtures.h"

namespace zelvra {
namespace {

// Builds a story with only the fields that selection reads; region and subregion default to
// chile:nacional, so stories built without them share one region quota.
Historia story(std::string id, uint64_t medios, uint64_t articulos, int64_t actualizado,
               std::vector<std::string> fuentes = {}, std::string region = "chile",
               std::string subregion = "nacional") {
  Historia h;
  h.id = std::move(id);
  h.medios_count = medios;
  h.articulos = articulos;
  h.actualizado_ts = actualizado;
  h.fuentes = std::move(fuentes);
  h.region = std::move(region);
  h.subregion = std::move(subregion);
  return h;
}

std::vector<std::string> ids(const std::vector<Historia>& stories) {
  std::vector<std::string> out;
  for (const auto& h : stories) out.push_back(h.id);
  return out;
}

// All 600 stories tie on outlets and articles, so only the update time orders them; s599 is newest
// and leads, and the cut at 480 drops s0 through s119.
TEST(Selection, ManyStoriesOfOneRegionStopAtTheTarget) {
  std::vector<Historia> built;
  for (int i = 0; i < 600; ++i) built.push_back(story("s" + std::to_string(i), 1, 1, i));
  // The shuffle with a fixed seed shows that the result order comes from ranking, not from input
  // order.
  std::shuffle(built.begin(), built.end(), std::mt19937(7));
  const auto out = select_stories(built, {});
  ASSERT_EQ(out.size(), 480u);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].id, "s" + std::to_string(599 - i));
}

TEST(Selection, OrderIsOutletsThenArticlesThenUpdateAndStableOtherwise) {
  // Traced: d and c tie on 2 outlets and 3 articles and d was updated later; b has 2 outlets and 1
  // article; a and e tie on every key, so a stays ahead of e as it came first; f is older.
  const auto out = select_stories({story("a", 1, 9, 9), story("b", 2, 1, 1), story("c", 2, 3, 0),
                                   story("d", 2, 3, 5), story("e", 1, 9, 9), story("f", 1, 9, -9)},
                                  {});
  EXPECT_EQ(ids(out), (std::vector<std::string>{"d", "c", "b", "a", "e", "f"}));
}

// Favourite quotas are seen only when the fill cannot hide them: 500 higher-ranked stories of
// one region take the region quota and the fill, so that the other stories in the result are
// exactly those that the favourite pass took.
std::vector<std::string> favourite_pass(std::vector<Historia> stories,
                                        const std::vector<Medio>& medios) {
  // Nine outlets and nine articles rank above every story these tests build, and 500 of them
  // exceed the target of 480.
  for (int i = 0; i < 500; ++i) stories.push_back(story("top" + std::to_string(i), 9, 9, i));
  const OutletMap outlets = make_outlet_map(medios);
  std::vector<std::string> taken;
  for (const auto& id : ids(select_stories(stories, outlets))) {
    // Whatever is not a "top" story can only have been taken by the favourite pass, and it keeps
    // its place in the output order.
    if (!id.starts_with("top")) taken.push_back(id);
  }
  return taken;
}

Medio favourite(std::string slug) {
  Medio m = fixtures::medio(std::move(slug), "centro");
  m.favorito = true;
  return m;
}

TEST(Selection, FavouriteOutletsKeepEightStoriesEach) {
  std::vector<Historia> stories;
  for (int i = 0; i < 20; ++i)
    stories.push_back(story("f" + std::to_string(i), 1, 1, 100 - i, {"fav"}));
  std::vector<std::string> first_eight;
  for (int i = 0; i < 8; ++i) first_eight.push_back("f" + std::to_string(i));
  EXPECT_EQ(favourite_pass(stories, {favourite("fav")}), first_eight);
  // Not a favourite: nothing comes in ahead of the top stories.
  EXPECT_TRUE(favourite_pass(stories, {fixtures::medio("fav", "centro")}).empty());
}

TEST(Selection, StoryOfTwoFavouritesCountsOnlyForTheOneBelowItsQuota) {
  std::vector<Historia> stories;
  // With 3 outlets each, a0 to a7 outrank "both" (2 outlets) and fill A's quota of eight before
  // "both" is reached.
  for (int i = 0; i < 8; ++i)
    stories.push_back(story("a" + std::to_string(i), 3, 1, 100 - i, {"A"}));
  // "x" is in the outlet map as no favourite, so it adds no quota.
  stories.push_back(story("both", 2, 1, 0, {"A", "x", "B"}));
  for (int i = 0; i < 8; ++i)
    stories.push_back(story("b" + std::to_string(i), 1, 1, 100 - i, {"B"}));
  const auto taken = favourite_pass(stories, {favourite("A"), favourite("B")});
  std::vector<std::string> expected = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "both"};
  // Only seven B stories fit, because "both" already used one of B's eight places.
  for (int i = 0; i < 7; ++i) expected.push_back("b" + std::to_string(i));
  EXPECT_EQ(taken, expected);
}

// 70 favourites times 8 stories is 560, which is above the 480 target, and nothing is cut.
TEST(Selection, FavouritePassAloneMayPassTheTarget) {
  std::vector<Historia> stories;
  std::vector<Medio> medios;
  for (int f = 0; f < 70; ++f) {
    const std::string slug = "fav" + std::to_string(f);
    medios.push_back(favourite(slug));
    for (int i = 0; i < 8; ++i) {
      stories.push_back(story(slug + "-" + std::to_string(i), 1, 1, -i, {slug}));
    }
  }
  const auto out = select_stories(stories, make_outlet_map(medios));
  EXPECT_EQ(out.size(), 560u);
}

TEST(Selection, RegionQuotaThenFillAndPassOrderAmongEqualStories) {
  std::vector<Historia> stories;
  // 24 stories take the quota of chile:nacional; "late" (same region) comes in only by the fill,
  // "quota" of another region by the region pass. Equal in order, the region pass goes first.
  for (int i = 0; i < 24; ++i) stories.push_back(story("n" + std::to_string(i), 5, 5, i));
  stories.push_back(story("late", 1, 1, 0));
  stories.push_back(story("quota", 1, 1, 0, {}, "americas", "sur"));
  // 26 stories are far below the target, so all come back, and the fill adds "late" last.
  EXPECT_EQ(ids(select_stories(stories, {})).back(), "late");
  // Index 24 is the first place after the 24 "n" stories, which outrank both single-outlet
  // stories.
  EXPECT_EQ(ids(select_stories(stories, {}))[24], "quota");
}

TEST(Selection, RepeatedIdsAreReturnedOnce) {
  const auto out = select_stories(
      {story("same", 1, 1, 0), story("other", 1, 1, 0), story("same", 3, 1, 0, {"fav"})},
      make_outlet_map(std::vector<Medio>{favourite("fav")}));
  ASSERT_EQ(ids(out), (std::vector<std::string>{"same", "other"}));
  // The copy kept is the one with 3 outlets; the copy with 1 outlet is dropped and "other"
  // follows.
  EXPECT_EQ(out[0].medios_count, 3u);  // the first in story order
}

}  // namespace
}  // namespace zelvra

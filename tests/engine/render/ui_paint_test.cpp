// UI commands drawn over a black screen, sampled where each shape must and must not be.
#include "engine/render/ui_command.hpp"

#include "tests/engine/render/gl_fixture.hpp"

namespace {

using engine::UiCommand;
using render_test::Distance;
using render_test::Rgb;

// The white drawn in most cases, followed by the values read back for an empty pixel and for a
// fully covered one.
const glm::vec4 kWhite(1.0f);
const glm::ivec3 kBlack(0);
const glm::ivec3 kFull(255);

// The pixel is counted from the top left with y growing downwards, like the positions in the
// commands.
struct Sample {
  glm::vec2 pixel;
  glm::ivec3 expected;
};

struct UiCase {
  const char* name;
  std::vector<UiCommand> commands;
  std::vector<Sample> samples;
};

class UiPaintTest : public render_test::GlTest {
 protected:
  // The frame has no meshes and a black background, so whatever is not black in the picture came
  // from the commands.
  engine::PixelImage DrawUi(const std::vector<UiCommand>& commands) {
    engine::RenderFrame f;
    f.clearColor = {0, 0, 0, 1};
    f.ui = commands;
    return Draw(f);
  }
};

TEST_F(UiPaintTest, ShapesCoverTheirAreaOnly) {
  // The middle of the 320 by 240 picture.
  const glm::vec2 c(160, 120);
  // Samples keep a little away from the edges, where smoothing would blur the answer. A Rect takes
  // a corner and a size, so {10, 10}, {50, 30} covers x 10 to 60 and y 10 to 40. With radius 20
  // the rounded corner turns about (120, 120), and (102, 102) is some 25 pixels from there, so it
  // is cut off. As y grows downwards, an offset of (15, -15) is the top right, the first quarter
  // clockwise from the top. Half of a 200 pixel bar starting at x = 20 ends at 120, between the
  // samples at 115 and 125.
  const std::vector<UiCase> cases = {
      {"rect, top-left origin",
       {UiCommand::Rect({10, 10}, {50, 30}, kWhite)},
       {{{35, 25}, kFull}, {{70, 25}, kBlack}, {{35, 45}, kBlack}}},
      {"half-transparent rect blends",
       {UiCommand::Rect({10, 10}, {50, 30}, {1, 1, 1, 0.5f})},
       {{{35, 25}, glm::ivec3(128)}}},
      {"later commands draw on top",
       {UiCommand::Rect({10, 10}, {50, 30}, kWhite), UiCommand::Rect({30, 10}, {50, 30}, {1, 0, 0, 1})},
       {{{20, 25}, kFull}, {{50, 25}, {255, 0, 0}}}},
      {"rounded corners are cut",
       {UiCommand::Rect({100, 100}, {100, 60}, kWhite, 20)},
       {{{102, 102}, kBlack}, {{150, 130}, kFull}, {{150, 102}, kFull}}},
      {"circle",
       {UiCommand::Circle(c, 20, kWhite)},
       {{c, kFull}, {c + glm::vec2(16, 0), kFull}, {c + glm::vec2(25, 0), kBlack}}},
      {"ring has a hole",
       {UiCommand::Ring(c, 30, 6, kWhite)},
       {{c + glm::vec2(27, 0), kFull},
        {c, kBlack},
        {c + glm::vec2(0, 20), kBlack},
        {c + glm::vec2(0, 34), kBlack}}},
      {"a quarter radial fill runs clockwise from the top",
       {UiCommand::RadialFill(c, 40, 0.25f, kWhite)},
       {{c + glm::vec2(15, -15), kFull}, {c + glm::vec2(-15, -15), kBlack}, {c + glm::vec2(15, 15), kBlack}}},
      {"three quarters (not convex) leave only the top-left empty",
       {UiCommand::RadialFill(c, 40, 0.75f, kWhite)},
       {{c + glm::vec2(15, -15), kFull},
        {c + glm::vec2(15, 15), kFull},
        {c + glm::vec2(-15, 15), kFull},
        {c + glm::vec2(-15, -15), kBlack}}},
      {"a radial ring fill keeps its hole",
       {UiCommand::RadialFill(c, 40, 0.5f, kWhite, 25)},
       {{c + glm::vec2(32, 0), kFull}, {c + glm::vec2(5, 0), kBlack}, {c + glm::vec2(-32, 0), kBlack}}},
      {"empty fills draw nothing",
       {UiCommand::RadialFill(c, 40, 0.0f, kWhite),
        UiCommand::HorizontalFill({20, 200}, {200, 20}, 0.0f, kWhite)},
       {{c + glm::vec2(15, -15), kBlack}, {{25, 210}, kBlack}}},
      {"horizontal fill grows from the left",
       {UiCommand::HorizontalFill({20, 200}, {200, 20}, 0.5f, kWhite, 8)},
       {{{60, 210}, kFull}, {{115, 210}, kFull}, {{125, 210}, kBlack}, {{180, 210}, kBlack}}},
  };
  for (const UiCase& u : cases) {
    SCOPED_TRACE(u.name);
    const engine::PixelImage image = DrawUi(u.commands);
    for (const Sample& s : u.samples) {
      glm::ivec3 got = Rgb(image, s.pixel);
      // The margin absorbs rounding, such as half white becoming 127 or 128.
      EXPECT_LE(Distance(got, s.expected), 3)
          << "at " << s.pixel.x << ", " << s.pixel.y << " got " << testing::PrintToString(got);
    }
  }
}

struct TextBox {
  int count = 0;
  // The limits start inside out, so the first bright pixel replaces both. If there is none they
  // stay meaningless, which is why the tests check the count before they use the box. Both limits
  // are inclusive.
  glm::ivec2 lo{1 << 20}, hi{-1};
  glm::vec2 centre{0.0f};
};

// The box around the pixels brighter than `threshold` on their green channel.
TextBox Ink(const engine::PixelImage& image, int threshold) {
  TextBox box;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y).g > threshold) {
        ++box.count;
        box.lo = glm::min(box.lo, glm::ivec2(x, y));
        box.hi = glm::max(box.hi, glm::ivec2(x, y));
      }
  // The sum is halved as a float, so a centre between two pixels keeps its half.
  box.centre = 0.5f * glm::vec2(box.lo + box.hi);
  return box;
}

TEST_F(UiPaintTest, TextIsPlacedByItsAlignment) {
  // No effect is drawn here, so the ink is the glyphs alone. The alignment of 0.5 on both axes
  // puts the middle of the text at the given point.
  const TextBox centred = Ink(
      DrawUi({UiCommand::Text({160, 120}, "HAIR", 40, kWhite, glm::vec2(0.5f), engine::TextEffect::None)}),
      128);
  ASSERT_GT(centred.count, 100);
  EXPECT_NEAR(centred.centre.x, 160.0f, 4.0f);
  EXPECT_NEAR(centred.centre.y, 120.0f, 8.0f);  // the line box includes space for descenders

  const TextBox left = Ink(
      DrawUi({UiCommand::Text({20, 120}, "HAIR", 40, kWhite, {0.0f, 0.5f}, engine::TextEffect::None)}), 128);
  ASSERT_GT(left.count, 100);
  EXPECT_NEAR(left.lo.x, 20.0f, 5.0f);
  // Alignment may move the text but must not change its width.
  EXPECT_NEAR(left.hi.x - left.lo.x, centred.hi.x - centred.lo.x, 1.0f);

  // A larger size makes larger glyphs, drawn from a larger font atlas rather than a blown-up
  // small one: the soft fringe around the strokes stays thin.
  const engine::PixelImage bigImage =
      DrawUi({UiCommand::Text({160, 120}, "HAIR", 80, kWhite, glm::vec2(0.5f), engine::TextEffect::None)});
  const TextBox big = Ink(bigImage, 128);
  // Twice the size must give about twice the width, with 6 pixels allowed for rounding.
  EXPECT_NEAR(static_cast<float>(big.hi.x - big.lo.x), 2.0f * (centred.hi.x - centred.lo.x), 6.0f);
  // Pixels above 230 count as fully covered, and those between 25 and 230 as the partly covered
  // fringe. Enlarging a small glyph image would widen that fringe, so it must stay under half of
  // the solid area.
  const int solid = Ink(bigImage, 230).count;
  const int fringe = Ink(bigImage, 25).count - solid;
  EXPECT_LT(fringe * 2, solid) << "fringe " << fringe << ", solid " << solid;
}

TEST_F(UiPaintTest, OutlineSurroundsTheGlyphsAndShadowFallsBelowRight) {
  // Green text with a red effect over black: red pixels are the effect where no glyph covers it.
  struct Split {
    // The number of visible effect pixels and the average positions of effect and glyph pixels.
    int red = 0;
    glm::vec2 redCentre{0.0f}, greenCentre{0.0f};
  };
  auto draw = [&](engine::TextEffect effect) {
    // The text colour has no red and the effect colour no green, so the two channels tell which
    // one a pixel shows.
    UiCommand text = UiCommand::Text({160, 120}, "HAIR", 40, {0, 1, 0, 1}, glm::vec2(0.5f), effect);
    text.secondaryColor = {1, 0, 0, 1};
    const engine::PixelImage image = DrawUi({text});
    Split s;
    int green = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        glm::u8vec4 p = image.At(x, y);
        // Blends at the border between glyph and effect may count as neither. A pixel of (200,
        // 100, 0) has too much green for the first test and too little for the second, so it does
        // not pull on either average.
        if (p.r > 128 && p.g < 64) {
          ++s.red;
          s.redCentre += glm::vec2(x, y);
        } else if (p.g > 128) {
          ++green;
          s.greenCentre += glm::vec2(x, y);
        }
      }
    // Text without an effect has no red pixels, and the check avoids dividing by zero. The centre
    // then stays at (0, 0) and must not be used.
    if (s.red) s.redCentre /= static_cast<float>(s.red);
    if (green) s.greenCentre /= static_cast<float>(green);
    return s;
  };
  // With no effect the secondary colour must not appear, even though it is set.
  EXPECT_EQ(draw(engine::TextEffect::None).red, 0);
  const Split outline = draw(engine::TextEffect::Outline);
  const Split shadow = draw(engine::TextEffect::Shadow);
  // The counts come first, since the averages below mean something only when there are enough
  // pixels behind them.
  ASSERT_GT(outline.red, 100);
  ASSERT_GT(shadow.red, 50);
  // An outline is the same width on every side, so its centre falls on that of the glyphs.
  EXPECT_NEAR(outline.redCentre.x, outline.greenCentre.x, 1.5f);
  EXPECT_NEAR(outline.redCentre.y, outline.greenCentre.y, 1.5f);
  // A larger x is further right and a larger y is further down, so both differences must be
  // positive for a shadow at the lower right.
  EXPECT_GT(shadow.redCentre.x, shadow.greenCentre.x + 0.5f);
  EXPECT_GT(shadow.redCentre.y, shadow.greenCentre.y + 1.0f);
}

}  // namespace

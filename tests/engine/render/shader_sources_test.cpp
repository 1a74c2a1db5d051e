#include "engine/render/shader_sources.hpp"

#include <gtest/gtest.h>

namespace {

// Words that compile on desktop GLSL 3.30 but not as GLSL ES 3.00 (or not at all in core).
const char* const kDesktopOnly[] = {"#version", "texture2D",      "gl_FragColor",       "attribute ",
                                    "varying ", "gl_FragData",    "noperspective",      "double",
                                    "dvec",     "layout(binding", "textureQueryLevels", "gl_ClipDistance"};

TEST(ShaderSources, BodiesStayInsideTheCommonDialect) {
  const auto& sources = engine::RendererShaderSources();
  ASSERT_EQ(sources.size(), 6u);
  for (const auto& s : sources) {
    for (const char* body : {s.vertex, s.fragment}) {
      std::string text(body);
      for (const char* word : kDesktopOnly)
        EXPECT_EQ(text.find(word), std::string::npos) << s.name << " uses " << word;
      EXPECT_NE(text.find("void main()"), std::string::npos) << s.name;
    }
    // ES fragment shaders need one declared output; ours always writes fragColor.
    EXPECT_NE(std::string(s.fragment).find("out vec4 fragColor;"), std::string::npos) << s.name;
  }
}

}  // namespace

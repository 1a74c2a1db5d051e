#include "engine/render/shader_sources.hpp"

namespace engine {

namespace {

// Meshes: instanced primitives with the model and normal matrices per instance. Lighting is a
// wrapped Lambert term (the side away from the sun falls to a soft shade, not to black), a
// sky/ground hemisphere tint on the ambient light and a faint rim that separates characters
// from the floor behind them.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormalMatrix0;
layout(location = 7) in vec3 aNormalMatrix1;
layout(location = 8) in vec3 aNormalMatrix2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2) * aNormal;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float diffuse = max((dot(n, uToLight) + 0.3) / 1.3, 0.0);
  float sky = n.y * 0.5 + 0.5;
  vec3 ambient = uAmbient * mix(0.72, 1.08, sky);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.2 * (0.4 + 0.6 * sky);
  vec3 lit = vColor.rgb * (ambient + uLightColor * diffuse) + vec3(rim);
  fragColor = vec4(lit, vColor.a);
}
)";

// Blob shadows: a quad on the ground per blob, faded to nothing at its rim.
const char* kBlobVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aBlob;
layout(location = 2) in float aOpacity;
uniform mat4 uViewProjection;
out vec2 vCorner;
out float vOpacity;
void main() {
  vCorner = aCorner;
  vOpacity = aOpacity;
  vec3 p = aBlob.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aBlob.w;
  gl_Position = uViewProjection * vec4(p.x, p.y + 0.01, p.z, 1.0);
}
)";

const char* kBlobFragment = R"(
in vec2 vCorner;
in float vOpacity;
uniform vec3 uShadowColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = vOpacity * (1.0 - smoothstep(0.35, 1.0, r));
  if (a <= 0.001) discard;
  fragColor = vec4(uShadowColor, a);
}
)";

// Particles: quads spread along the camera's right and up axes so they always face it.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aParticle;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vec3 p = aParticle.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (0.5 * aParticle.w);
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, r));
  if (a <= 0.001) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";

// Flat translucent geometry (the guide arrow): one colour, a per-vertex alpha for its fade.
const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aAlpha;
uniform mat4 uViewProjection;
out float vAlpha;
void main() {
  vAlpha = aAlpha;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kFlatFragment = R"(
in float vAlpha;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(uColor.rgb, uColor.a * vAlpha);
}
)";

// Vignette: one screen-covering triangle made from the vertex index, no buffers. The falloff
// darkens towards the edges and most in the corners; smoothness widens the ramp.
const char* kVignetteVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kVignetteFragment = R"(
in vec2 vUv;
uniform vec3 uColor;
uniform float uIntensity;
uniform float uSmoothness;
out vec4 fragColor;
void main() {
  vec2 d = abs(vUv - 0.5) * (uIntensity * 3.0);
  float keep = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), max(uSmoothness * 5.0, 0.01));
  fragColor = vec4(uColor, 1.0 - keep);
}
)";

}  // namespace

const std::vector<ShaderSource>& RendererShaderSources() {
  static const std::vector<ShaderSource> sources = {
      {"mesh", kMeshVertex, kMeshFragment},
      {"blob", kBlobVertex, kBlobFragment},
      {"particle", kParticleVertex, kParticleFragment},
      {"flat", kFlatVertex, kFlatFragment},
      {"vignette", kVignetteVertex, kVignetteFragment},
  };
  return sources;
}

std::string WithDialect(const char* body, bool gles) {
  // Desktop GLSL 3.30 accepts and ignores precision qualifiers, so both dialects share them.
  std::string header = gles ? "#version 300 es\n" : "#version 330 core\n";
  header += "precision highp float;\nprecision highp int;\n";
  return header + body;
}

}  // namespace engine

#include "engine/render/shader_sources.hpp"

namespace engine {

namespace {

// Meshes: instanced primitives with the model and normal matrices per instance. Lighting is a
// wrapped Lambert term (the side away from the sun falls to a soft shade, not to black), a
// sky/ground hemisphere tint on the ambient light and a faint rim that separates characters
// from the floor behind them. The sun's part is cut where the shadow map says something stands
// in its way: one filtered tap of a depth-compare sampler (a texel is a couple of centimetres,
// so its bilinear compare alone softens the edge) gives soft edges, the lookup point
// is pushed off the surface along its normal so a face does not shadow itself, and faces
// turned from the sun keep their wrapped shade (the map says nothing useful there). A floor's
// tiles come from its world position on the face's own plane, the grout lines widened by the
// screen-space derivative so they do not shimmer.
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
layout(location = 10) in float aTiles;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uShadowTexel;  // one map texel, in world units
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vShadow;
flat out float vTiles;
void main() {
  vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(aNormalMatrix0, aNormalMatrix1, aNormalMatrix2) * aNormal;
  vColor = aColor;
  vTiles = aTiles;
  // The sun's projection is orthographic, so its map coordinates run linearly across a face and
  // the rasteriser can interpolate them instead of every pixel projecting its own point.
  vec3 p = world.xyz + normalize(vNormal) * (1.5 * uShadowTexel);
  vShadow = (uLightViewProjection * vec4(p, 1.0)).xyz * 0.5 + 0.5;
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vShadow;
flat in float vTiles;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform mediump sampler2DShadow uShadowMap;
uniform float uShadowStrength;  // 0: no shadow map this frame
out vec4 fragColor;

float SunVisible(float facing) {
  if (uShadowStrength <= 0.0 || facing <= 0.0) return 1.0;
  vec3 s = vShadow;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float lit = texture(uShadowMap, vec3(s.xy, s.z - 0.0015));
  return 1.0 - uShadowStrength * (1.0 - lit);
}

vec3 Tiled(vec3 base, vec3 n) {
  vec3 a = abs(n);
  vec2 q = a.y >= a.x && a.y >= a.z ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy);
  vec2 g = q / vTiles;
  vec2 f = fract(g);
  vec2 edge = min(f, 1.0 - f);
  vec2 w = fwidth(g);
  vec2 line = 1.0 - smoothstep(vec2(0.012), vec2(0.012) + max(w, vec2(1e-4)), edge);
  float grout = max(line.x, line.y);
  vec2 cell = floor(g);
  float checker = mod(cell.x + cell.y, 2.0);
  return base * mix(0.975 + 0.025 * checker, 0.9, grout);
}

// pow() costs a software rasteriser an exp and a log per pixel.
float Cube(float x) { return x * x * x; }

void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float facing = dot(n, uToLight);
  float diffuse = max((facing + 0.3) / 1.3, 0.0);
  float sun = mix(1.0, SunVisible(facing), smoothstep(0.0, 0.2, facing));
  float sky = n.y * 0.5 + 0.5;
  vec3 ambient = uAmbient * mix(0.72, 1.08, sky);
  float rim = Cube(1.0 - max(dot(n, toEye), 0.0)) * 0.2 * (0.4 + 0.6 * sky);
  vec3 base = vTiles > 0.0 ? Tiled(vColor.rgb, n) : vColor.rgb;
  vec3 lit = base * (ambient + uLightColor * diffuse * sun) + vec3(rim);
  fragColor = vec4(lit, vColor.a);
}
)";

// The sun's depth: the meshes' positions seen from the light, nothing else.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
  gl_Position = uLightViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

const char* kShadowFragment = R"(
out vec4 fragColor;
void main() {
  fragColor = vec4(1.0);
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

// Vignette: a grid of cells over the screen made from the vertex index, no buffers. The falloff
// darkens towards the edges and most in the corners; smoothness widens the ramp. It is smooth
// enough that working it out at the grid's corners and blending between them stays within a
// fraction of a colour step, and the pixels are left only the blend, which a software rasteriser
// filling the whole screen with it feels.
const char* kVignetteVertex = R"(
uniform float uIntensity;
uniform float uSmoothness;
out float vAlpha;
const int kColumns = 32;
const int kRows = 18;
const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(0, 1), ivec2(1, 0), ivec2(1, 1));
void main() {
  int cell = gl_VertexID / 6;
  ivec2 corner = ivec2(cell % kColumns, cell / kColumns) + kCorners[gl_VertexID - cell * 6];
  vec2 p = vec2(corner) / vec2(float(kColumns), float(kRows));
  vec2 d = abs(p - 0.5) * (uIntensity * 3.0);
  float keep = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), max(uSmoothness * 5.0, 0.01));
  vAlpha = 1.0 - keep;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kVignetteFragment = R"(
in float vAlpha;
uniform vec3 uColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(uColor, vAlpha);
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
      {"shadow", kShadowVertex, kShadowFragment},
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

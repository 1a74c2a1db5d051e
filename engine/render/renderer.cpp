#include "engine/render/renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "engine/platform/gl.hpp"
#include "engine/render/shader_sources.hpp"
#include "engine/render/ui_painter.hpp"

namespace engine {

namespace {

// A mesh draw's bucket is its mesh plus the mesh count times its class: mirrored or not, and
// casting the sun's shadow from outside the view, casting and seen, seen but not casting, or
// translucent. The shadow pass draws the first two, the opaque pass the middle two.
enum BucketClass { kShadowOnly = 0, kCasting = 2, kNotCasting = 4, kTranslucent = 6, kClassCount = 8 };

// Attribute layout shared by every mesh VAO (matches kMeshVertex).
constexpr GLuint kInstanceModel = 2;   // four vec4 columns: 2..5
constexpr GLuint kInstanceNormal = 6;  // three vec3 columns: 6..8
constexpr GLuint kInstanceColor = 9;
constexpr GLuint kInstanceTiles = 10;

struct MeshInstance {
  glm::mat4 model;
  glm::mat3 normal;
  glm::vec4 color;
  float tiles;
};
static_assert(sizeof(MeshInstance) == 30 * sizeof(float), "instance data must be tightly packed");

// The centre is in xyz and the radius in w, which packs the record into two attributes for
// MakeInstancedQuad.
struct BlobInstance {
  glm::vec4 centreRadius;
  float opacity;
};

struct ParticleInstance {
  glm::vec4 positionSize;
  glm::vec4 color;
};

// The alpha is per vertex, so the rasteriser can fade it across a triangle; DrawArrow uses that
// for the tail.
struct FlatVertex {
  glm::vec3 position;
  float alpha;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  float radius = 0.0f;  // of the bounding sphere about the mesh's origin
};

struct MeshProgram {
  GLuint id = 0;
  GLint viewProjection = -1, toLight = -1, lightColor = -1, ambient = -1, cameraPosition = -1;
  GLint shadowMap = -1, lightViewProjection = -1, shadowStrength = -1, shadowTexel = -1;
};
struct ShadowProgram {
  GLuint id = 0;
  GLint lightViewProjection = -1;
};
struct BlobProgram {
  GLuint id = 0;
  GLint viewProjection = -1, shadowColor = -1;
};
struct ParticleProgram {
  GLuint id = 0;
  GLint viewProjection = -1, cameraRight = -1, cameraUp = -1;
};
struct FlatProgram {
  GLuint id = 0;
  GLint viewProjection = -1, color = -1;
};
struct VignetteProgram {
  GLuint id = 0;
  GLint color = -1, intensity = -1, smoothness = -1;
};

// The status check and the driver's log are fetched the same way for shaders and programs,
// through their own pair of GL calls. False with the log in `log` when the object did not build.
// (The program calls have the same signatures as the shader ones.)
using GetStatus = PFNGLGETSHADERIVPROC;
using GetLog = PFNGLGETSHADERINFOLOGPROC;
bool Built(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, std::string* log) {
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return true;
  char buffer[1024] = {};
  getLog(object, sizeof(buffer) - 1, nullptr, buffer);
  if (log) *log = buffer;
  return false;
}

GLuint Compile(GLenum stage, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  if (!Built(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, log)) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Builds one program; on failure `error` names it and carries the first line of the driver log.
GLuint Link(const ShaderSource& source, bool gles, std::string* error) {
  std::string log;
  GLuint vs = Compile(GL_VERTEX_SHADER, WithDialect(source.vertex, gles), &log);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, WithDialect(source.fragment, gles), &log) : 0;
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    if (!Built(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, &log)) {
      glDeleteProgram(program);
      program = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program && error) {
    std::string firstLine = log.substr(0, log.find('\n'));
    *error = std::string("shader '") + source.name + "' does not build: " + firstLine;
  }
  return program;
}

// Replaces the buffer's whole contents and leaves it bound to `target`. With zero bytes it only
// empties the storage.
void Upload(GLenum target, GLuint buffer, size_t bytes, const void* data) {
  glBindBuffer(target, buffer);
  // Orphaning: the driver may still be reading last frame's copy.
  glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
  if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// While a buffer is bound, GL's pointer arguments are read as byte offsets into it, so the number
// is passed disguised as a pointer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// A float attribute of an instance record: its component count and byte offset.
struct InstanceField {
  GLint components;
  size_t offset;
};

// A vertex array that draws the shared unit quad (attribute 0) once per record of its own
// instance buffer, whose two fields are attributes 1 and 2 (blobs and particles).
void MakeInstancedQuad(GLuint quad, GLsizei stride, InstanceField first, InstanceField second, GLuint& vao,
                       GLuint& instances) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &instances);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, quad);
  glEnableVertexAttribArray(0);
  // The vertex array records whichever buffer is bound at this call, so the quad must be bound
  // here and the instance buffer only afterwards.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  GLuint attribute = 1;
  for (const InstanceField& f : {first, second}) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(attribute, f.components, GL_FLOAT, GL_FALSE, stride, Offset(f.offset));
    // A divisor of 1 advances the attribute once per instance instead of once per vertex, so all
    // four corners see the same record.
    glVertexAttribDivisor(attribute, 1);
    ++attribute;
  }
}

GpuMesh UploadMesh(const PrimitiveMesh& data) {
  GpuMesh m;
  for (const MeshVertex& v : data.vertices) m.radius = std::max(m.radius, glm::length(v.position));
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  for (GLuint a = kInstanceModel; a <= kInstanceTiles; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return m;
}

// The six clip planes of a view-projection matrix (OpenGL depth -1..1), pointing inwards.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  // GLM stores matrices by column, so row i is gathered from element i of each column.
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<glm::vec4, 6> planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                     row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  // Dividing by the normal's length makes the plane equation yield a distance in world units,
  // which OutsideFrustum can compare with a radius.
  for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

float MaxScale(const glm::mat4& m) {
  return std::sqrt(
      std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

bool OutsideFrustum(const std::array<glm::vec4, 6>& planes, const MeshDraw& d, float meshRadius) {
  const glm::vec3 centre(d.model[3]);
  const float radius = meshRadius * MaxScale(d.model);
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
  return false;
}

void Uniform(GLint at, const glm::vec3& v) { glUniform3f(at, v.x, v.y, v.z); }
void Uniform(GLint at, const glm::mat4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, &m[0][0]); }

void SetAlphaBlending() {
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Keeps the back buffer's alpha at 1, so a read-back screenshot stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

struct Renderer::Impl {
  Window& window;
  bool gles = false;
  RendererOptions options;
  MeshProgram mesh;
  ShadowProgram shadow;
  BlobProgram blob;
  ParticleProgram particle;
  FlatProgram flat;
  VignetteProgram vignette;
  std::vector<GpuMesh> primitives;    // the unit kinds, then every shaped mesh in id order
  std::vector<GpuMesh> shadowMeshes;  // their coarse stand-ins, in the same order
  std::vector<GpuMesh> lodMeshes;     // per level past the first, per unit kind (empty: no cut of its own)
  GLuint instanceBuffer = 0;
  GLuint quadBuffer = 0;  // four corners (-1..1) shared by blobs and particles
  GLuint blobVao = 0, blobBuffer = 0;
  GLuint particleVao = 0, particleBuffer = 0;
  GLuint arrowVao = 0, arrowBuffer = 0;
  GLuint emptyVao = 0;  // core profiles need a bound VAO even for buffer-less draws
  UiPainter ui;
  bool uiBackend = false;
  bool uiFrameOpen = false;
  RenderStats stats;
  // The sun's depth map and its framebuffer, made on the first frame that needs them.
  GLuint shadowTexture = 0, shadowFramebuffer = 0;
  glm::mat4 lightViewProjection{1.0f};
  float shadowTexel = 0.0f;  // world units
  bool shadowThisFrame = false;
  // The multisampled target the scene is drawn into, then resolved into the window's buffer.
  GLuint msaaFramebuffer = 0, msaaColor = 0, msaaDepth = 0;
  glm::ivec2 msaaSize{0};
  int msaaSamples = 0;  // what the driver gave; 0 draws straight into the window's buffer

  // Scratch reused every frame so steady frames do not allocate.
  std::vector<MeshInstance> instances;
  std::vector<int> meshBucket;  // per frame.meshes entry, -1 when it draws nothing
  std::vector<int> bucketCount;
  std::vector<int> bucketStart;
  struct Placed {
    int bucket;
    float key;  // depth along the view for opaque draws, the frame's order for translucent ones
    int draw;
  };
  std::vector<Placed> order;
  std::vector<float> bucketDepth;  // mean reach of each opaque bucket's instances
  std::vector<int> drawOrder;      // bucket indices in the order the opaque pass draws them
  std::vector<BlobInstance> blobs;
  std::vector<ParticleInstance> particles;
  std::vector<FlatVertex> arrow;

  explicit Impl(Window& w) : window(w) {}
  ~Impl();

  bool Init(std::string* error);
  int MeshCount() const { return static_cast<int>(primitives.size()); }
  // A bucket's mesh slot: the unit kinds and shaped meshes, then the unit kinds' coarser cuts,
  // level by level.
  int SlotCount() const { return MeshCount() + kPrimitiveKindCount * (kLodLevels - 1); }
  const GpuMesh& SlotMesh(int slot, bool shadowPass) const {
    if (slot < MeshCount()) return (shadowPass ? shadowMeshes : primitives)[static_cast<size_t>(slot)];
    const int lod = slot - MeshCount();
    return shadowPass ? shadowMeshes[static_cast<size_t>(lod % kPrimitiveKindCount)]
                      : lodMeshes[static_cast<size_t>(lod)];
  }
  void UploadShapedMeshes();
  bool FitSunView(const RenderFrame& frame, const glm::mat4& viewProjection);
  void PrepareMeshes(const RenderFrame& frame, const glm::mat4& viewProjection, bool shadows,
                     int viewportHeight);
  void DrawShadowMap();
  void DrawMeshes(const RenderFrame& frame, const glm::mat4& viewProjection);
  void DrawBucketRange(int first, int last, bool shadowPass = false);
  void BindSceneTarget(int width, int height);
  void ResolveSceneTarget(int width, int height);
  void DrawBlobs(const RenderFrame& frame, const glm::mat4& viewProjection);
  void DrawArrow(const RenderFrame& frame, const glm::mat4& viewProjection);
  void DrawParticles(const RenderFrame& frame, const glm::mat4& viewProjection);
  void DrawVignette(const Vignette& v);
  void DrawUi(const RenderFrame& frame, int width, int height);
  void BeginUi(int width, int height);
};

Renderer::Impl::~Impl() {
  if (uiBackend) ImGui_ImplOpenGL3_Shutdown();
  for (std::vector<GpuMesh>* list : {&primitives, &shadowMeshes, &lodMeshes})
    for (GpuMesh& m : *list) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
  GLuint buffers[] = {instanceBuffer, quadBuffer, blobBuffer, particleBuffer, arrowBuffer};
  glDeleteBuffers(5, buffers);
  GLuint arrays[] = {blobVao, particleVao, arrowVao, emptyVao};
  glDeleteVertexArrays(4, arrays);
  glDeleteTextures(1, &shadowTexture);
  GLuint framebuffers[] = {shadowFramebuffer, msaaFramebuffer};
  glDeleteFramebuffers(2, framebuffers);
  GLuint renderbuffers[] = {msaaColor, msaaDepth};
  glDeleteRenderbuffers(2, renderbuffers);
  for (GLuint program : {mesh.id, blob.id, particle.id, flat.id, vignette.id, shadow.id})
    glDeleteProgram(program);
}

bool Renderer::Impl::Init(std::string* error) {
  gles = window.isGles();
  const auto& sources = RendererShaderSources();
  mesh.id = Link(sources[0], gles, error);
  blob.id = mesh.id ? Link(sources[1], gles, error) : 0;
  particle.id = blob.id ? Link(sources[2], gles, error) : 0;
  flat.id = particle.id ? Link(sources[3], gles, error) : 0;
  vignette.id = flat.id ? Link(sources[4], gles, error) : 0;
  shadow.id = vignette.id ? Link(sources[5], gles, error) : 0;
  if (!shadow.id) return false;

  mesh.viewProjection = glGetUniformLocation(mesh.id, "uViewProjection");
  mesh.toLight = glGetUniformLocation(mesh.id, "uToLight");
  mesh.lightColor = glGetUniformLocation(mesh.id, "uLightColor");
  mesh.ambient = glGetUniformLocation(mesh.id, "uAmbient");
  mesh.cameraPosition = glGetUniformLocation(mesh.id, "uCameraPosition");
  mesh.shadowMap = glGetUniformLocation(mesh.id, "uShadowMap");
  mesh.lightViewProjection = glGetUniformLocation(mesh.id, "uLightViewProjection");
  mesh.shadowStrength = glGetUniformLocation(mesh.id, "uShadowStrength");
  mesh.shadowTexel = glGetUniformLocation(mesh.id, "uShadowTexel");
  shadow.lightViewProjection = glGetUniformLocation(shadow.id, "uLightViewProjection");
  blob.viewProjection = glGetUniformLocation(blob.id, "uViewProjection");
  blob.shadowColor = glGetUniformLocation(blob.id, "uShadowColor");
  particle.viewProjection = glGetUniformLocation(particle.id, "uViewProjection");
  particle.cameraRight = glGetUniformLocation(particle.id, "uCameraRight");
  particle.cameraUp = glGetUniformLocation(particle.id, "uCameraUp");
  flat.viewProjection = glGetUniformLocation(flat.id, "uViewProjection");
  flat.color = glGetUniformLocation(flat.id, "uColor");
  vignette.color = glGetUniformLocation(vignette.id, "uColor");
  vignette.intensity = glGetUniformLocation(vignette.id, "uIntensity");
  vignette.smoothness = glGetUniformLocation(vignette.id, "uSmoothness");

  glGenBuffers(1, &instanceBuffer);
  for (int k = 0; k < kPrimitiveKindCount; ++k) {
    primitives.push_back(UploadMesh(BuildPrimitiveMesh(static_cast<PrimitiveKind>(k))));
    shadowMeshes.push_back(UploadMesh(BuildShadowMesh(static_cast<PrimitiveKind>(k), ShapeParams{})));
  }
  for (int level = 1; level < kLodLevels; ++level)
    for (int k = 0; k < kPrimitiveKindCount; ++k) {
      const auto kind = static_cast<PrimitiveKind>(k);
      lodMeshes.push_back(HasLod(kind) ? UploadMesh(BuildLodMesh(kind, level)) : GpuMesh{});
    }
  UploadShapedMeshes();

  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};  // a triangle strip
  glGenBuffers(1, &quadBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);

  MakeInstancedQuad(quadBuffer, sizeof(BlobInstance), {4, offsetof(BlobInstance, centreRadius)},
                    {1, offsetof(BlobInstance, opacity)}, blobVao, blobBuffer);
  MakeInstancedQuad(quadBuffer, sizeof(ParticleInstance), {4, offsetof(ParticleInstance, positionSize)},
                    {4, offsetof(ParticleInstance, color)}, particleVao, particleBuffer);

  glGenVertexArrays(1, &arrowVao);
  glGenBuffers(1, &arrowBuffer);
  glBindVertexArray(arrowVao);
  glBindBuffer(GL_ARRAY_BUFFER, arrowBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), Offset(offsetof(FlatVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), Offset(offsetof(FlatVertex, alpha)));

  glGenVertexArrays(1, &emptyVao);
  glBindVertexArray(0);

  ui.LoadFonts();
  if (!ImGui_ImplOpenGL3_Init(gles ? "#version 300 es" : "#version 330 core")) {
    if (error) *error = "the Dear ImGui OpenGL backend does not start";
    return false;
  }
  uiBackend = true;
  if (!ImGui_ImplOpenGL3_CreateDeviceObjects()) {
    if (error) *error = "the Dear ImGui OpenGL backend cannot build its shaders or font atlas";
    return false;
  }
  GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) {
    if (error) *error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
    return false;
  }
  return true;
}

void Renderer::Impl::UploadShapedMeshes() {
  while (MeshCount() < kPrimitiveKindCount + ShapedMeshCount()) {
    const int id = MeshCount() - kPrimitiveKindCount;
    primitives.push_back(UploadMesh(ShapedMesh(id)));
    shadowMeshes.push_back(UploadMesh(ShapedShadowMesh(id)));
  }
}

void Renderer::Impl::PrepareMeshes(const RenderFrame& frame, const glm::mat4& viewProjection, bool shadows,
                                   int viewportHeight) {
  UploadShapedMeshes();
  const int meshes = SlotCount();
  const int bucketTotal = meshes * kClassCount;
  // Count, then place: one pass to size each bucket, one to write instances in bucket order.
  bucketCount.assign(static_cast<size_t>(bucketTotal), 0);
  bucketStart.assign(static_cast<size_t>(bucketTotal) + 1, 0);
  const int shapedEnd = MeshCount();
  auto meshOf = [shapedEnd](const MeshDraw& d) {
    const int shaped = kPrimitiveKindCount + d.mesh;
    return d.mesh >= 0 && shaped < shapedEnd ? shaped : static_cast<int>(d.kind) % kPrimitiveKindCount;
  };
  // Pixels on screen per world unit at one unit of depth, for picking a round kind's cut.
  const float pixelsPerUnit =
      0.5f * static_cast<float>(viewportHeight) / std::tan(glm::radians(0.5f * frame.camera.fieldOfView));
  const glm::vec3 eye = frame.camera.position, forward = frame.camera.forward();
  std::vector<int>& buckets = meshBucket;
  buckets.assign(frame.meshes.size(), -1);
  const std::array<glm::vec4, 6> planes = FrustumPlanes(viewProjection);
  const std::array<glm::vec4, 6> sunPlanes = FrustumPlanes(lightViewProjection);
  for (size_t i = 0; i < frame.meshes.size(); ++i) {
    const MeshDraw& d = frame.meshes[i];
    if (d.color.a <= 0.0f) continue;
    float det = glm::determinant(glm::mat3(d.model));
    if (std::abs(det) < 1e-12f) continue;  // a zero scale draws nothing
    const int m = meshOf(d);
    // A mesh outside the view can still throw a shadow into it, so only non-casters are culled
    // here; the shadow map's own bounds clip the rest.
    const bool translucent = d.color.a < 0.999f;
    const bool casts = !translucent && d.castShadow && shadows;
    int cls = translucent ? kTranslucent : casts ? kCasting : kNotCasting;
    const float radius = primitives[static_cast<size_t>(m)].radius;
    int slot = m;
    if (OutsideFrustum(planes, d, radius)) {
      ++stats.culled;
      if (!casts || OutsideFrustum(sunPlanes, d, radius)) continue;
      cls = kShadowOnly;
    } else if (m < kPrimitiveKindCount && HasLod(d.kind)) {
      // The round part's radius in pixels: half the unit diameter times the largest scale.
      const float depth = std::max(glm::dot(glm::vec3(d.model[3]) - eye, forward), frame.camera.nearClip);
      const float pixels = 0.5f * MaxScale(d.model) * pixelsPerUnit / depth;
      for (int level = kLodLevels - 1; level > 0; --level)
        if (pixels < kLodPixels[level - 1]) {
          slot = shapedEnd + (level - 1) * kPrimitiveKindCount + m;
          break;
        }
    }
    cls += det < 0.0f ? 1 : 0;
    buckets[i] = slot + meshes * cls;
    ++bucketCount[static_cast<size_t>(buckets[i])];
  }
  for (int b = 0; b < bucketTotal; ++b) bucketStart[b + 1] = bucketStart[b] + bucketCount[b];
  instances.resize(static_cast<size_t>(bucketStart[bucketTotal]));
  // Opaque instances go near to far within their bucket, and the buckets by how far their
  // instances reach on average: a software rasteriser is bound by the pixels it shades, and the
  // depth test turns away what lies behind something already drawn. A draw's reach is its
  // centre's depth plus its radius, so a floor or wall that spans the view comes last. The
  // translucent classes keep the frame's order, which is how they blend.
  order.clear();
  bucketDepth.assign(static_cast<size_t>(bucketTotal), 0.0f);
  for (size_t i = 0; i < frame.meshes.size(); ++i) {
    const int b = buckets[i];
    if (b < 0) continue;
    const MeshDraw& d = frame.meshes[i];
    const float depth = glm::dot(glm::vec3(d.model[3]) - eye, forward);
    const bool opaque = b < kTranslucent * meshes;
    if (opaque)
      bucketDepth[static_cast<size_t>(b)] += depth + SlotMesh(b % meshes, false).radius * MaxScale(d.model);
    order.push_back({b, opaque ? depth : static_cast<float>(i), static_cast<int>(i)});
  }
  std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
    return a.bucket != b.bucket ? a.bucket < b.bucket : a.key < b.key;
  });
  for (size_t k = 0; k < order.size(); ++k) {
    const MeshDraw& d = frame.meshes[static_cast<size_t>(order[k].draw)];
    instances[k] = {d.model, glm::transpose(glm::inverse(glm::mat3(d.model))), d.color, d.tiles};
  }
  drawOrder.resize(static_cast<size_t>(bucketTotal));
  for (int b = 0; b < bucketTotal; ++b) {
    drawOrder[static_cast<size_t>(b)] = b;
    if (bucketCount[b] > 0) bucketDepth[static_cast<size_t>(b)] /= static_cast<float>(bucketCount[b]);
  }
  // Within each pass's range of classes; the order of equal reaches stays the bucket order.
  auto byReach = [&](int a, int b) {
    return bucketDepth[static_cast<size_t>(a)] < bucketDepth[static_cast<size_t>(b)];
  };
  std::stable_sort(drawOrder.begin() + kCasting * meshes, drawOrder.begin() + kTranslucent * meshes, byReach);
  if (!instances.empty())
    Upload(GL_ARRAY_BUFFER, instanceBuffer, instances.size() * sizeof(MeshInstance), instances.data());
}

// The sun looks down its direction at a box around what the camera sees of the ground (the
// four corner rays cut at the floor and a little above head height), stretched back towards
// the sun so tall things outside the view still cast into it. The box moves in whole texels,
// so shadow edges stand still while the camera glides.
bool Renderer::Impl::FitSunView(const RenderFrame& frame, const glm::mat4& viewProjection) {
  if (!frame.light.shadows || frame.light.shadowStrength <= 0.0f || options.shadowMapSize <= 0) return false;
  const int size = options.shadowMapSize;
  if (!shadowTexture) {
    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      options.shadowMapSize = 0;  // this driver cannot: draw without shadows from now on
      return false;
    }
  }

  const float length = glm::length(frame.light.direction);
  const glm::vec3 dir = length > 0.0f ? frame.light.direction / length : glm::vec3(0, -1, 0);
  const glm::mat4 inverse = glm::inverse(viewProjection);
  std::vector<glm::vec3> points;
  for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1), glm::vec2(1, 1)}) {
    glm::vec4 nearPoint = inverse * glm::vec4(c, -1, 1), farPoint = inverse * glm::vec4(c, 1, 1);
    const glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w, to = glm::vec3(farPoint) / farPoint.w;
    const glm::vec3 ray = to - from;
    for (float height : {0.0f, 3.0f}) {
      // Where the ray crosses this height, or its far end when it never comes down to it; kept
      // within a sensible reach of the camera so a view of the horizon still has a small map.
      float t = std::abs(ray.y) > 1e-5f ? (height - from.y) / ray.y : 1.0f;
      t = std::clamp(t, 0.0f, 1.0f);
      glm::vec3 p = from + ray * t;
      const glm::vec3 offset = p - from;
      if (glm::length(offset) > 60.0f) p = from + glm::normalize(offset) * 60.0f;
      points.push_back(p);
    }
  }
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), dir, up);
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const glm::vec3& p : points) {
    const glm::vec3 q(lightView * glm::vec4(p, 1.0f));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  lo -= glm::vec3(1.0f);
  hi += glm::vec3(1.0f);
  // Square and texel-snapped, so the texel size is fixed for a given view and edges do not crawl.
  const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
  shadowTexel = extent / static_cast<float>(size);
  glm::vec2 centre = 0.5f * (glm::vec2(lo) + glm::vec2(hi));
  centre = glm::round(centre / shadowTexel) * shadowTexel;
  const float half = 0.5f * extent;
  // Looking down -z in light view: the nearest point has the largest z.
  const glm::mat4 lightProjection = glm::ortho(centre.x - half, centre.x + half, centre.y - half,
                                               centre.y + half, -hi.z - 30.0f, -lo.z + 1.0f);
  lightViewProjection = lightProjection * lightView;

  return true;
}

void Renderer::Impl::DrawShadowMap() {
  shadowThisFrame = false;
  const int meshes = SlotCount();
  if (bucketStart[static_cast<size_t>(kNotCasting * meshes)] == 0) return;  // nothing casts
  const int size = options.shadowMapSize;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  if (gles)
    glClearDepthf(1.0f);
  else
    glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Back faces only, pushed a little further: a lit face never meets its own depth.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow.id);
  Uniform(shadow.lightViewProjection, lightViewProjection);
  const int drawsBefore = stats.drawCalls;
  DrawBucketRange(kShadowOnly * meshes, kNotCasting * meshes, /*shadowPass=*/true);
  stats.shadowDraws = stats.drawCalls - drawsBefore;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  shadowThisFrame = true;
}

void Renderer::Impl::DrawMeshes(const RenderFrame& frame, const glm::mat4& viewProjection) {
  const int meshes = SlotCount();
  stats.meshInstances = bucketStart[static_cast<size_t>(kClassCount * meshes)] -
                        bucketStart[static_cast<size_t>(kCasting * meshes)];
  if (stats.meshInstances == 0) return;

  glUseProgram(mesh.id);
  Uniform(mesh.viewProjection, viewProjection);
  float lightLength = glm::length(frame.light.direction);
  glm::vec3 toLight = lightLength > 0.0f ? -frame.light.direction / lightLength : glm::vec3(0, 1, 0);
  Uniform(mesh.toLight, toLight);
  Uniform(mesh.lightColor, frame.light.color * frame.light.intensity);
  Uniform(mesh.ambient, frame.light.ambient);
  Uniform(mesh.cameraPosition, frame.camera.position);
  Uniform(mesh.lightViewProjection, lightViewProjection);
  glUniform1f(mesh.shadowStrength,
              shadowThisFrame ? std::clamp(frame.light.shadowStrength, 0.0f, 1.0f) : 0.0f);
  glUniform1f(mesh.shadowTexel, shadowTexel);
  glUniform1i(mesh.shadowMap, 0);
  glActiveTexture(GL_TEXTURE0);
  // Without a map this frame the sampler still needs a depth texture bound; strength 0 skips it.
  glBindTexture(GL_TEXTURE_2D, shadowTexture);

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  DrawBucketRange(kCasting * meshes, kTranslucent * meshes);
}

void Renderer::Impl::DrawBucketRange(int first, int last, bool shadowPass) {
  const int meshes = SlotCount();
  for (int k = first; k < last; ++k) {
    // The shadow map has no use for the opaque pass's order (it writes depth only, no shading).
    const int b = shadowPass ? k : drawOrder[static_cast<size_t>(k)];
    if (bucketCount[b] == 0) continue;
    const GpuMesh& m = SlotMesh(b % meshes, shadowPass);
    const bool mirrored = (b / meshes) % 2 == 1;
    // Our meshes wind clockwise on screen when seen from outside (left-handed view, GL window y up).
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t base = static_cast<size_t>(bucketStart[b]) * sizeof(MeshInstance);
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            Offset(base + offsetof(MeshInstance, model) + c * sizeof(glm::vec4)));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(kInstanceNormal + c, 3, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            Offset(base + offsetof(MeshInstance, normal) + c * sizeof(glm::vec3)));
    glVertexAttribPointer(kInstanceColor, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          Offset(base + offsetof(MeshInstance, color)));
    glVertexAttribPointer(kInstanceTiles, 1, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          Offset(base + offsetof(MeshInstance, tiles)));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, bucketCount[b]);
    ++stats.drawCalls;
    stats.triangles += m.indexCount / 3 * bucketCount[b];
  }
}

// Multisampling lives in a target of our own rather than the window's, so the window, the
// hidden window of screenshots and tests, and a browser canvas all get the same smooth edges.
// A window that is multisampled already is drawn into directly.
void Renderer::Impl::BindSceneTarget(int width, int height) {
  GLint windowSamples = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &windowSamples);
  if (options.msaaSamples <= 1 || windowSamples > 0) {
    msaaSamples = 0;
    return;
  }
  const glm::ivec2 want(width, height);
  if (msaaFramebuffer == 0 || msaaSize != want) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    const int samples = std::min(options.msaaSamples, static_cast<int>(most));
    if (samples <= 1) {
      options.msaaSamples = 0;
      msaaSamples = 0;
      return;
    }
    if (!msaaFramebuffer) {
      glGenFramebuffers(1, &msaaFramebuffer);
      glGenRenderbuffers(1, &msaaColor);
      glGenRenderbuffers(1, &msaaDepth);
    }
    // A resolve under OpenGL ES needs the very format of the window's buffer.
    GLint alphaBits = 8, redBits = 8;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, gles ? GL_BACK : GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, gles ? GL_BACK : GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &redBits);
    const GLenum format = redBits < 8 ? GL_RGB565 : alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    // Float depth and no stencil (nothing draws with one): a software rasteriser then tests and
    // writes each sample's depth as it is, without packing it to 24 bits beside 8 kept ones.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT32F, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      options.msaaSamples = 0;  // not on this driver: plain edges from now on
      msaaSamples = 0;
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return;
    }
    msaaSize = want;
    msaaSamples = samples;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
}

void Renderer::Impl::ResolveSceneTarget(int width, int height) {
  if (msaaSamples == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws all shadow discs in one call. Depth testing stays on, so objects in front hide them, and
// this needs the opaque meshes to be in the depth buffer already.
void Renderer::Impl::DrawBlobs(const RenderFrame& frame, const glm::mat4& viewProjection) {
  blobs.clear();
  for (const ShadowBlob& b : frame.blobs)
    if (b.radius > 0.0f && b.opacity > 0.0f) blobs.push_back({glm::vec4(b.position, b.radius), b.opacity});
  if (blobs.empty()) return;
  Upload(GL_ARRAY_BUFFER, blobBuffer, blobs.size() * sizeof(BlobInstance), blobs.data());
  glUseProgram(blob.id);
  Uniform(blob.viewProjection, viewProjection);
  // A cool, slightly violet shade reads as shadow on warm pastel floors better than grey.
  Uniform(blob.shadowColor, glm::vec3(0.18f, 0.12f, 0.22f));
  glDisable(GL_CULL_FACE);
  // Without depth writes, overlapping discs blend together instead of cutting into each other.
  glDepthMask(GL_FALSE);
  SetAlphaBlending();
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The negative offset pulls the disc slightly towards the camera in depth, so it does not
  // flicker against a floor at the same height.
  glPolygonOffset(-1.0f, -4.0f);
  glBindVertexArray(blobVao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(blobs.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  ++stats.drawCalls;
  stats.triangles += 2 * static_cast<int>(blobs.size());
}

// Builds the arrow on the CPU in the ground plane, where a vec2's y holds world z, and draws it as
// a shaft of two triangles and a head of one. Ends closer than 0.0001 apart give no usable
// direction and draw nothing.
void Renderer::Impl::DrawArrow(const RenderFrame& frame, const glm::mat4& viewProjection) {
  if (!frame.guideArrow) return;
  const GuideArrow& g = *frame.guideArrow;
  glm::vec2 from(g.from.x, g.from.z), to(g.to.x, g.to.z);
  glm::vec2 delta = to - from;
  float length = glm::length(delta);
  if (length < 1e-4f || g.width <= 0.0f || g.color.a <= 0.0f) return;
  glm::vec2 dir = delta / length;
  glm::vec2 side(dir.y, -dir.x);
  const float halfShaft = 0.5f * g.width;
  const float halfHead = 1.25f * g.width;
  // The head shrinks to fit a short arrow. At width 0.35 it is 0.77 long, but over a distance of
  // 0.5 it becomes 0.5, the neck falls on the start point and the shaft is left out.
  const float headLength = std::min(length, 2.2f * g.width);
  // The whole arrow is flat at the start point's height, raised a little to clear the floor.
  const float y = g.from.y + 0.02f;
  glm::vec2 neck = to - dir * headLength;
  auto at = [y](glm::vec2 p, float alpha) { return FlatVertex{{p.x, y, p.y}, alpha}; };
  arrow.clear();
  // The tail fades in so the arrow seems to grow out of the player's feet.
  if (length > headLength) {
    FlatVertex t0 = at(from + side * halfShaft, 0.0f), t1 = at(from - side * halfShaft, 0.0f);
    FlatVertex n0 = at(neck + side * halfShaft, 1.0f), n1 = at(neck - side * halfShaft, 1.0f);
    arrow.insert(arrow.end(), {t0, t1, n1, t0, n1, n0});
  }
  arrow.insert(arrow.end(),
               {at(neck + side * halfHead, 1.0f), at(neck - side * halfHead, 1.0f), at(to, 1.0f)});
  Upload(GL_ARRAY_BUFFER, arrowBuffer, arrow.size() * sizeof(FlatVertex), arrow.data());
  glUseProgram(flat.id);
  Uniform(flat.viewProjection, viewProjection);
  glUniform4f(flat.color, g.color.r, g.color.g, g.color.b, g.color.a);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  SetAlphaBlending();
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -8.0f);
  glBindVertexArray(arrowVao);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(arrow.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(arrow.size()) / 3;
}

void Renderer::Impl::DrawParticles(const RenderFrame& frame, const glm::mat4& viewProjection) {
  particles.clear();
  for (const Billboard& p : frame.particles)
    if (p.size > 0.0f && p.color.a > 0.0f) particles.push_back({glm::vec4(p.position, p.size), p.color});
  if (particles.empty()) return;
  // Far to near, so translucent particles blend over the ones behind them.
  const glm::vec3 eye = frame.camera.position, forward = frame.camera.forward();
  std::sort(particles.begin(), particles.end(), [&](const ParticleInstance& a, const ParticleInstance& b) {
    return glm::dot(glm::vec3(a.positionSize) - eye, forward) >
           glm::dot(glm::vec3(b.positionSize) - eye, forward);
  });
  Upload(GL_ARRAY_BUFFER, particleBuffer, particles.size() * sizeof(ParticleInstance), particles.data());
  glUseProgram(particle.id);
  Uniform(particle.viewProjection, viewProjection);
  Uniform(particle.cameraRight, frame.camera.right());
  Uniform(particle.cameraUp, frame.camera.up());
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  SetAlphaBlending();
  glBindVertexArray(particleVao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
  ++stats.drawCalls;
  stats.triangles += 2 * static_cast<int>(particles.size());
}

void Renderer::Impl::DrawVignette(const Vignette& v) {
  if (v.intensity <= 0.0f) return;
  glUseProgram(vignette.id);
  Uniform(vignette.color, v.color);
  glUniform1f(vignette.intensity, std::clamp(v.intensity, 0.0f, 1.0f));
  glUniform1f(vignette.smoothness, std::clamp(v.smoothness, 0.01f, 1.0f));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  SetAlphaBlending();
  glBindVertexArray(emptyVao);
  constexpr int kCells = 32 * 18;  // the vignette shader's kColumns x kRows
  glDrawArrays(GL_TRIANGLES, 0, 6 * kCells);
  glEnable(GL_DEPTH_TEST);
  ++stats.drawCalls;
  stats.triangles += 2 * kCells;
}

// Opens the ImGui frame unless one is already open, so it may be called ahead of Render to add
// widgets, and the call from DrawUi then does nothing. The size given by the first call holds for
// that frame.
void Renderer::Impl::BeginUi(int width, int height) {
  if (uiFrameOpen) return;
  ImGui_ImplOpenGL3_NewFrame();
  window.BeginUiFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Set after the window's half of the frame start, so these values replace any it chose. A scale
  // of 1 makes one UI unit equal one pixel of the given size.
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  ImGui::NewFrame();
  uiFrameOpen = true;
}

void Renderer::Impl::DrawUi(const RenderFrame& frame, int width, int height) {
  BeginUi(width, height);
  // The background list lies beneath all ImGui windows, so widgets appear on top of the frame's UI
  // commands.
  ui.Paint(*ImGui::GetBackgroundDrawList(), frame.ui);
  stats.uiCommands = static_cast<int>(frame.ui.size());
  // This ends the ImGui frame and completes its draw data, so the flag is cleared and the next
  // BeginUi starts a new one.
  ImGui::Render();
  uiFrameOpen = false;
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

std::unique_ptr<Renderer> Renderer::Create(Window& window, std::string* error) {
  return Create(window, RendererOptions{}, error);
}

std::unique_ptr<Renderer> Renderer::Create(Window& window, const RendererOptions& options,
                                           std::string* error) {
  auto impl = std::make_unique<Impl>(window);
  impl->options = options;
  std::string why;
  if (!impl->Init(&why)) {
    if (error) *error = "cannot start the renderer: " + why;
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() {
  // This body runs before impl_ is destroyed, so an open frame is closed before the backend shuts
  // down.
  if (impl_->uiFrameOpen) ImGui::EndFrame();
}

void Renderer::BeginUi(int width, int height) { impl_->BeginUi(width, height); }

void Renderer::Render(const RenderFrame& frame, int width, int height) {
  Impl& r = *impl_;
  r.stats = {};
  width = std::max(width, 1);
  height = std::max(height, 1);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const glm::mat4 viewProjection = frame.camera.Projection(aspect) * frame.camera.View();
  const bool shadows = r.FitSunView(frame, viewProjection);
  r.PrepareMeshes(frame, viewProjection, shadows, height);
  if (shadows)
    r.DrawShadowMap();
  else
    r.shadowThisFrame = false;

  r.BindSceneTarget(width, height);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
  if (r.gles)
    glClearDepthf(1.0f);
  else
    glClearDepth(1.0);  // glClearDepthf is only core from OpenGL 4.1
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);

  r.DrawMeshes(frame, viewProjection);
  r.DrawBlobs(frame, viewProjection);
  const int meshes = r.SlotCount();
  if (r.bucketStart[static_cast<size_t>(kClassCount * meshes)] >
      r.bucketStart[static_cast<size_t>(kTranslucent * meshes)]) {
    glUseProgram(r.mesh.id);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    SetAlphaBlending();
    r.DrawBucketRange(kTranslucent * meshes, kClassCount * meshes);
  }
  r.DrawArrow(frame, viewProjection);
  r.DrawParticles(frame, viewProjection);
  r.ResolveSceneTarget(width, height);
  r.DrawVignette(frame.vignette);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  r.DrawUi(frame, width, height);
}

void Renderer::Finish() { glFinish(); }
const RenderStats& Renderer::stats() const { return impl_->stats; }
int Renderer::multisampling() const { return impl_->msaaSamples; }

void Renderer::SetOptions(const RendererOptions& options) {
  Impl& r = *impl_;
  if (options.shadowMapSize != r.options.shadowMapSize) {
    glDeleteTextures(1, &r.shadowTexture);
    glDeleteFramebuffers(1, &r.shadowFramebuffer);
    r.shadowTexture = r.shadowFramebuffer = 0;
  }
  r.msaaSize = glm::ivec2(0);  // remade with the new sample count on the next frame
  r.options = options;
}
bool Renderer::isGles() const { return impl_->gles; }

}  // namespace engine

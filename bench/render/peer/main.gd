# Builds bench_render's showcase frame (the same meshes, light, blobs, particles, arrow,
# vignette and UI, read from its --dump-scene file) in _ready(), then times frames:
#   godot3 --path bench/render/peer --video-driver GLES2 --scene=FILE [--frames=N]
#          [--warmup=N] [--shadows=0|1] [--msaa=0|4] [--screenshot=FILE.png]
# and prints one line: "peer-render driver=... shadows=... msaa=... median_ms=... frames=N".
# Our world is left-handed (+Z forward), Godot's right-handed (-Z forward): every point and
# matrix has its z flipped, which keeps left and right on screen where they were.
extends Spatial

const ShapeScript = preload("res://shape.gd")
const REGULAR_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
const BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

var frames = 300
var warmup = 60
var shadows = true
var msaa = 4
var screenshot = ""
var times = []
var last_usec = 0
var counted = 0
var materials = {}
var meshes = {}
var fonts = {}


func _arg(name, fallback):
	for a in OS.get_cmdline_args():
		if a.begins_with("--" + name + "="):
			return a.substr(name.length() + 3, a.length())
	return fallback


func _flip(v):
	return Vector3(v[0], v[1], -v[2])


func _color(c):
	return Color(c[0], c[1], c[2], c[3] if c.size() > 3 else 1.0)


# Column-major 4x4 of our world, z flipped on both sides.
func _transform(m):
	var s = [1.0, 1.0, -1.0]
	var cols = []
	for j in range(3):
		cols.append(Vector3(m[4 * j] * s[0] * s[j], m[4 * j + 1] * s[1] * s[j], m[4 * j + 2] * s[2] * s[j]))
	return Transform(Basis(cols[0], cols[1], cols[2]), Vector3(m[12], m[13], -m[14]))


# Our unit primitives, cut as finely as ours are (16 steps round, 10 bands on a sphere).
func _mesh(kind):
	if meshes.has(kind):
		return meshes[kind]
	var mesh
	if kind == "Box":
		mesh = CubeMesh.new()
		mesh.size = Vector3(1, 1, 1)
	elif kind == "Sphere":
		mesh = SphereMesh.new()
		mesh.radius = 0.5
		mesh.height = 1.0
		mesh.radial_segments = 16
		mesh.rings = 10
	elif kind == "Capsule":
		mesh = CapsuleMesh.new()
		mesh.radius = 0.5
		mesh.mid_height = 1.0
		mesh.radial_segments = 16
		mesh.rings = 4
	elif kind == "Cylinder":
		mesh = CylinderMesh.new()
		mesh.top_radius = 0.5
		mesh.bottom_radius = 0.5
		mesh.height = 2.0
		mesh.radial_segments = 16
		mesh.rings = 0
	elif kind == "Cone":
		mesh = CylinderMesh.new()
		mesh.top_radius = 0.0
		mesh.bottom_radius = 0.5
		mesh.height = 1.0
		mesh.radial_segments = 16
		mesh.rings = 0
	else:
		mesh = PlaneMesh.new()
		mesh.size = Vector2(10, 10)
	meshes[kind] = mesh
	return mesh


func _material(c):
	var key = str(c)
	if materials.has(key):
		return materials[key]
	var m = SpatialMaterial.new()
	m.albedo_color = _color(c)
	m.roughness = 1.0
	if c[3] < 0.999:
		m.flags_transparent = true
	materials[key] = m
	return m


# A white disc fading to nothing at its rim, for blobs and particles.
func _disc(inner):
	var image = Image.new()
	image.create(64, 64, false, Image.FORMAT_RGBA8)
	image.lock()
	for y in range(64):
		for x in range(64):
			var r = Vector2(x - 31.5, y - 31.5).length() / 32.0
			image.set_pixel(x, y, Color(1, 1, 1, 1.0 - smoothstep(inner, 1.0, r)))
	image.unlock()
	var texture = ImageTexture.new()
	texture.create_from_image(image)
	return texture


func _flat_material(texture, billboard):
	var m = SpatialMaterial.new()
	m.flags_unshaded = true
	m.flags_transparent = true
	m.vertex_color_use_as_albedo = true
	if texture:
		m.albedo_texture = texture
	if billboard:
		m.params_billboard_mode = SpatialMaterial.BILLBOARD_ENABLED
	return m


func _font(size):
	var path = REGULAR_FONT if size <= 22.0 else BOLD_FONT
	var key = path + str(size)
	if fonts.has(key):
		return fonts[key]
	var data = DynamicFontData.new()
	data.font_path = path
	var font = DynamicFont.new()
	font.font_data = data
	font.size = int(size)
	fonts[key] = font
	return font


func _ready():
	frames = int(_arg("frames", frames))
	warmup = int(_arg("warmup", warmup))
	shadows = _arg("shadows", "1") != "0"
	msaa = int(_arg("msaa", msaa))
	screenshot = _arg("screenshot", "")
	var file = File.new()
	var path = _arg("scene", "")
	if path == "" or file.open(path, File.READ) != OK:
		printerr("peer-render: give --scene=FILE (bench_render --dump-scene=FILE writes it); cannot read '%s'" % path)
		get_tree().quit(1)
		return
	var parsed = JSON.parse(file.get_as_text())
	file.close()
	if parsed.error != OK:
		printerr("peer-render: %s line %d: %s" % [path, parsed.error_line, parsed.error_string])
		get_tree().quit(1)
		return
	OS.vsync_enabled = false
	Engine.target_fps = 0
	get_viewport().msaa = Viewport.MSAA_4X if msaa >= 4 else (Viewport.MSAA_2X if msaa >= 2 else Viewport.MSAA_DISABLED)
	_build(parsed.result)
	last_usec = OS.get_ticks_usec()


func _build(scene):
	var cam = scene["camera"]
	var camera = Camera.new()
	camera.fov = cam["fov"]
	camera.near = cam["near"]
	camera.far = cam["far"]
	var eye = _flip(cam["position"])
	camera.look_at_from_position(eye, eye + _flip(cam["forward"]), _flip(cam["up"]))
	add_child(camera)
	camera.current = true

	var light = scene["light"]
	var env = Environment.new()
	env.background_mode = Environment.BG_COLOR
	env.background_color = _color(scene["clear"])
	env.ambient_light_color = _color(light["ambient"])
	env.ambient_light_energy = 1.0
	var world_env = WorldEnvironment.new()
	world_env.environment = env
	add_child(world_env)
	var sun = DirectionalLight.new()
	var dir = _flip(light["direction"]).normalized()
	sun.transform = Transform().looking_at(dir, Vector3.UP if abs(dir.y) < 0.99 else Vector3.FORWARD)
	sun.light_color = _color(light["color"])
	sun.light_energy = light["intensity"]
	sun.shadow_enabled = shadows
	sun.shadow_color = Color(1, 1, 1).darkened(light["shadowStrength"])
	sun.directional_shadow_mode = DirectionalLight.SHADOW_ORTHOGONAL
	sun.directional_shadow_max_distance = 40.0
	add_child(sun)

	# Godot's capsule lies along its z; ours stands along y.
	var capsule_up = Transform(Basis(Vector3(1, 0, 0), PI * 0.5), Vector3())
	for d in scene["meshes"]:
		var mi = MeshInstance.new()
		mi.mesh = _mesh(d["kind"])
		mi.material_override = _material(d["color"])
		var t = _transform(d["model"])
		mi.transform = t * capsule_up if d["kind"] == "Capsule" else t
		var casts = d["castShadow"] and d["color"][3] >= 0.999
		mi.cast_shadow = GeometryInstance.SHADOW_CASTING_SETTING_ON if casts else GeometryInstance.SHADOW_CASTING_SETTING_OFF
		add_child(mi)

	var blob_material = _flat_material(_disc(0.35), false)
	var quad = QuadMesh.new()
	quad.size = Vector2(2, 2)
	for b in scene["blobs"]:
		var mi = MeshInstance.new()
		mi.mesh = quad
		var m = blob_material.duplicate()
		m.albedo_color = Color(0.18, 0.12, 0.22, b[4])
		mi.material_override = m
		mi.cast_shadow = GeometryInstance.SHADOW_CASTING_SETTING_OFF
		mi.transform = Transform(Basis(Vector3(1, 0, 0), -PI * 0.5).scaled(Vector3(b[3], b[3], b[3])),
				Vector3(b[0], b[1] + 0.01, -b[2]))
		add_child(mi)

	var particle_material = _flat_material(_disc(0.6), true)
	for p in scene["particles"]:
		var mi = MeshInstance.new()
		var q = QuadMesh.new()
		q.size = Vector2(p[3], p[3])
		mi.mesh = q
		var m = particle_material.duplicate()
		m.albedo_color = Color(p[4], p[5], p[6], p[7])
		mi.material_override = m
		mi.cast_shadow = GeometryInstance.SHADOW_CASTING_SETTING_OFF
		mi.translation = Vector3(p[0], p[1], -p[2])
		add_child(mi)

	if scene["arrow"] != null:
		add_child(_arrow(scene["arrow"]))

	var layer = CanvasLayer.new()
	add_child(layer)
	for u in scene["ui"]:
		var node = _ui(u)
		if node:
			layer.add_child(node)
	var v = scene["vignette"]
	if v[0] > 0.0:
		layer.add_child(_vignette(v))


# The guide arrow: a shaft fading in from the tail and a head, flat on the ground.
func _arrow(a):
	var from = Vector2(a[0], -a[2])
	var to = Vector2(a[3], -a[5])
	var width = a[10]
	var dir = (to - from).normalized()
	var side = Vector2(dir.y, -dir.x)
	var head = min((to - from).length(), 2.2 * width)
	var neck = to - dir * head
	var y = a[1] + 0.02
	var color = Color(a[6], a[7], a[8], a[9])
	var clear = Color(a[6], a[7], a[8], 0.0)
	var st = SurfaceTool.new()
	st.begin(Mesh.PRIMITIVE_TRIANGLES)
	var tris = [
		[from + side * width * 0.5, clear], [from - side * width * 0.5, clear], [neck - side * width * 0.5, color],
		[from + side * width * 0.5, clear], [neck - side * width * 0.5, color], [neck + side * width * 0.5, color],
		[neck + side * width * 1.25, color], [neck - side * width * 1.25, color], [to, color]]
	for t in tris:
		st.add_color(t[1])
		st.add_vertex(Vector3(t[0].x, y, t[0].y))
	var mi = MeshInstance.new()
	mi.mesh = st.commit()
	var m = _flat_material(null, false)
	m.params_cull_mode = SpatialMaterial.CULL_DISABLED
	mi.material_override = m
	mi.cast_shadow = GeometryInstance.SHADOW_CASTING_SETTING_OFF
	return mi


func _vignette(v):
	var shader = Shader.new()
	shader.code = """shader_type canvas_item;
uniform vec3 tint;
uniform float intensity;
uniform float smoothness;
void fragment() {
	vec2 d = abs(UV - 0.5) * (intensity * 3.0);
	float keep = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), max(smoothness * 5.0, 0.01));
	COLOR = vec4(tint, 1.0 - keep);
}"""
	var m = ShaderMaterial.new()
	m.shader = shader
	m.set_shader_param("tint", Vector3(v[2], v[3], v[4]))
	m.set_shader_param("intensity", v[0])
	m.set_shader_param("smoothness", v[1])
	var rect = ColorRect.new()
	rect.material = m
	rect.anchor_right = 1.0
	rect.anchor_bottom = 1.0
	rect.mouse_filter = Control.MOUSE_FILTER_IGNORE
	return rect


func _panel(position, size, color, rounding):
	var style = StyleBoxFlat.new()
	style.bg_color = color
	style.set_corner_radius_all(int(rounding))
	style.anti_aliasing = true
	var panel = Panel.new()
	panel.add_stylebox_override("panel", style)
	panel.rect_position = position
	panel.rect_size = size
	panel.mouse_filter = Control.MOUSE_FILTER_IGNORE
	return panel


func _ui(u):
	var pos = Vector2(u["position"][0], u["position"][1])
	var size = Vector2(u["size"][0], u["size"][1])
	var color = _color(u["color"])
	var shape = u["shape"]
	if shape == "Rect":
		return _panel(pos, size, color, u["rounding"])
	if shape == "HorizontalFill":
		# A clipping parent keeps the rounded left end while the bar grows, as ours does.
		var clip = Control.new()
		clip.rect_position = pos
		clip.rect_size = Vector2(size.x * clamp(u["fill"], 0.0, 1.0), size.y)
		clip.rect_clip_content = true
		clip.mouse_filter = Control.MOUSE_FILTER_IGNORE
		clip.add_child(_panel(Vector2(), size, color, u["rounding"]))
		return clip
	if shape == "Text":
		var label = Label.new()
		var font = _font(u["fontSize"])
		if u["effect"] == 2:
			font = font.duplicate()
			font.outline_size = int(max(1.0, round(u["fontSize"] / 20.0)))
			font.outline_color = _color(u["secondaryColor"])
		label.add_font_override("font", font)
		label.add_color_override("font_color", color)
		label.text = u["text"]
		var box = font.get_string_size(u["text"])
		label.rect_position = Vector2(round(pos.x - u["align"][0] * box.x), round(pos.y - u["align"][1] * box.y))
		label.mouse_filter = Control.MOUSE_FILTER_IGNORE
		return label
	var c = Control.new()
	c.set_script(ShapeScript)
	c.kind = shape
	c.centre = pos
	c.radius = u["radius"]
	c.inner = u["innerRadius"]
	c.thickness = u["thickness"]
	c.fill = u["fill"]
	c.color = color
	c.anchor_right = 1.0
	c.anchor_bottom = 1.0
	c.mouse_filter = Control.MOUSE_FILTER_IGNORE
	return c


func _process(_delta):
	var now = OS.get_ticks_usec()
	counted += 1
	if counted > warmup:
		times.append((now - last_usec) / 1000.0)
	last_usec = now
	if times.size() < frames:
		return
	set_process(false)
	if screenshot != "":
		# Read once the frame has been drawn (and, with multisampling, resolved).
		yield(VisualServer, "frame_post_draw")
		var image = get_viewport().get_texture().get_data()
		image.flip_y()
		image.save_png(screenshot)
	times.sort()
	var driver = OS.get_video_driver_name(OS.get_current_video_driver())
	print("peer-render driver=%s shadows=%d msaa=%d median_ms=%.2f frames=%d" % [driver, int(shadows), msaa,
			times[times.size() / 2], times.size()])
	get_tree().quit()

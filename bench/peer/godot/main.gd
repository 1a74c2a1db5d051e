# Builds the workload named after "--" in _ready, lets 100 frames warm up, times 1,000 frames
# (the time between one frame's idle step and the next: the physics step, the scripts and the
# engine's own work between) and prints one line:
#   PEER workload=NAME ms=MEDIAN [enters=N exits=N | replans=N polygons=N]
# The counts cover the 1,000 timed frames.
extends Node

const WARM_UP = 100
const FRAMES = 1000
const Mt = preload("res://mt19937.gd")

var workload = ""
var frame = 0
var last_usec = 0
var times = []
var enters = 0
var exits = 0
var replans = 0
var counting = false

# triggers
var bodies = []
var lanes = []
var slide = false
var t = 0.0

# navigation
var nav
var wander


func _ready():
	for a in OS.get_cmdline_args():
		if not a.begins_with("-"):
			workload = a
	match workload:
		"scripted":
			_scripted()
		"tweens_each":
			_tweens(true)
		"tweens_one":
			_tweens(false)
		"triggers_set":
			_triggers(false)
		"triggers_slide":
			_triggers(true)
		"navigation":
			_navigation()
		_:
			printerr("unknown workload '%s': give one of scripted, tweens_each, tweens_one, triggers_set, triggers_slide, navigation after --" % workload)
			get_tree().quit(2)
			return
	times.resize(FRAMES)


func _scripted():
	var script = preload("res://counter.gd")
	for i in range(10000):
		var n = Node.new()
		n.set_script(script)
		add_child(n)


func _tweens(host_each):
	var shared
	if not host_each:
		shared = Tween.new()
		add_child(shared)
	for i in range(10000):
		var s = Spatial.new()
		s.translation = Vector3(i % 100, 0, i / 100)
		add_child(s)
		var tw = shared
		if host_each:
			tw = Tween.new()
			s.add_child(tw)
		tw.interpolate_property(s, "translation", s.translation, s.translation + Vector3(100, 0, 50), 1000.0, Tween.TRANS_LINEAR, Tween.EASE_IN_OUT)
		if host_each:
			tw.start()
	if shared:
		shared.start()


func _on_enter(_body):
	if counting:
		enters += 1


func _on_exit(_body):
	if counting:
		exits += 1


func _triggers(with_slide):
	slide = with_slide
	var box = BoxShape.new()
	box.extents = Vector3(1.5, 1.5, 1.5)
	for i in range(10):
		for j in range(10):
			var area = Area.new()
			area.translation = Vector3(-27 + 6 * i, 0, -27 + 6 * j)
			area.monitorable = false
			area.collision_layer = 0
			area.collision_mask = 1
			var cs = CollisionShape.new()
			cs.shape = box
			area.add_child(cs)
			area.connect("body_entered", self, "_on_enter")
			area.connect("body_exited", self, "_on_exit")
			add_child(area)
	# Godot's capsule lies along its local z already; height is between the caps' centres.
	var capsule = CapsuleShape.new()
	capsule.radius = 0.3
	capsule.height = 1.0
	var rng = Mt.new(81)
	for r in range(10):
		for l in range(3):
			var w = rng.uniform(1.5, 2.5)
			var phase = rng.uniform(0.0, 6.2831853)
			lanes.append([w, phase])
			for k in range(10):
				var b = KinematicBody.new()
				b.collision_layer = 1
				b.collision_mask = 0  # bodies of other lanes overlap in passing; nothing to slide on
				var cs = CollisionShape.new()
				cs.shape = capsule
				b.add_child(cs)
				var x0 = -27.0 + 6.0 * k
				var z = -27.0 + 6.0 * r + (l - 1) * 1.0
				b.translation = Vector3(x0 + 5.0 * sin(phase), 0, z)
				bodies.append([b, x0, z, lanes.size() - 1])
				add_child(b)


func _physics_process(delta):
	if bodies.empty():
		return
	t += delta
	for m in bodies:
		var lane = lanes[m[3]]
		var to = Vector3(m[1] + 5.0 * sin(lane[0] * t + lane[1]), 0, m[2])
		var b = m[0]
		if slide:
			b.move_and_slide((to - b.translation) / delta)
		else:
			b.translation = to


func _random_point():
	var x = wander.uniform(-30.0, 30.0)
	var z = wander.uniform(-30.0, 30.0)
	return Vector3(x, 0, z)


func _navigation():
	nav = Navigation.new()
	add_child(nav)
	var mesh = load("res://navmesh.tres")
	if mesh == null:
		printerr("no res://navmesh.tres: bake it first with godot3-server --path DIR -e -- bake_navmesh")
		get_tree().quit(2)
		return
	var nmi = NavigationMeshInstance.new()
	nmi.navmesh = mesh
	nav.add_child(nmi)
	wander = Mt.new(1)
	var script = preload("res://walker.gd")
	for i in range(200):
		var w = Spatial.new()
		w.set_script(script)
		w.driver = self
		w.translation = nav.get_closest_point(_random_point())
		add_child(w)


func replan(walker):
	if counting:
		replans += 1
	walker.path = nav.get_simple_path(walker.translation, nav.get_closest_point(_random_point()))
	walker.next = 1


func _process(_delta):
	var now = OS.get_ticks_usec()
	if frame >= WARM_UP and frame < WARM_UP + FRAMES:
		times[frame - WARM_UP] = (now - last_usec) / 1000.0
	last_usec = now
	frame += 1
	counting = frame >= WARM_UP and frame < WARM_UP + FRAMES
	if frame == WARM_UP + FRAMES:
		_report()


func _report():
	times.sort()
	var line = "PEER workload=%s ms=%.5f" % [workload, times[FRAMES / 2]]
	if workload.begins_with("triggers"):
		line += " enters=%d exits=%d" % [enters, exits]
	if workload == "navigation":
		var mi = nav.get_child(0)
		line += " replans=%d polygons=%d" % [replans, mi.navmesh.get_polygon_count()]
	print(line)
	get_tree().quit()

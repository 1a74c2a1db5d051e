# The UI shapes a Control has no node for: discs, rings and pies, drawn the way ours are.
extends Control

var kind = "Circle"
var centre = Vector2()
var radius = 10.0
var inner = 0.0
var thickness = 1.0
var fill = 1.0
var color = Color(1, 1, 1, 1)


func _draw():
	if kind == "Circle":
		draw_circle(centre, radius, color)
	elif kind == "Ring":
		draw_arc(centre, radius - thickness * 0.5, 0.0, TAU, 64, color, thickness, true)
	elif kind == "RadialFill":
		var start = -PI * 0.5
		var end = start + TAU * clamp(fill, 0.0, 1.0)
		if inner > 0.0:
			draw_arc(centre, 0.5 * (radius + inner), start, end, 64, color, radius - inner, true)
		else:
			var points = PoolVector2Array([centre])
			var steps = int(max(8, ceil(64.0 * fill)))
			for i in range(steps + 1):
				var a = start + (end - start) * float(i) / steps
				points.append(centre + Vector2(cos(a), sin(a)) * radius)
			draw_colored_polygon(points, color)

# A plain path follower: walks its path at its speed and, on arrival, asks the driver for the
# next one.
extends Spatial

var driver
var path = PoolVector3Array()
var next = 0


func _process(delta):
	if next >= path.size():
		driver.replan(self)
		return
	var step = 5.0 * delta
	var at = translation
	while next < path.size():
		var to = path[next]
		var d = at.distance_to(to)
		if step < d:
			at += (to - at) * (step / d)
			break
		at = to
		step -= d
		next += 1
	translation = at

# The 32-bit Mersenne Twister and the float draw of the C++ side's uniform_real_distribution, so
# both engines lay out the same lanes and agents from the same seeds.
extends Reference

var mt = []
var index = 624


func _init(seed_value):
	mt.resize(624)
	mt[0] = seed_value & 0xffffffff
	for i in range(1, 624):
		var prev = mt[i - 1]
		mt[i] = (1812433253 * (prev ^ (prev >> 30)) + i) & 0xffffffff


func _twist():
	for i in range(624):
		var y = (mt[i] & 0x80000000) | (mt[(i + 1) % 624] & 0x7fffffff)
		var v = mt[(i + 397) % 624] ^ (y >> 1)
		if y & 1:
			v ^= 0x9908b0df
		mt[i] = v
	index = 0


func next_u32():
	if index >= 624:
		_twist()
	var y = mt[index]
	index += 1
	y ^= y >> 11
	y ^= (y << 7) & 0x9d2c5680
	y ^= (y << 15) & 0xefc60000
	y ^= y >> 18
	return y & 0xffffffff


func uniform(a, b):
	var u = float(next_u32()) / 4294967296.0
	if u >= 1.0:
		u = 0.99999994
	return a + (b - a) * u

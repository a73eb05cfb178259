# The layers each folder's sources may use: its own and those below it
# (numeric/ and platform/ see nothing of each other; driver/console/ and
# web/, the two faces, see nothing of each other). Read by both layer checks,
# so the include and the symbol check hold the same order.
set(allowed_platform platform)
set(allowed_numeric numeric)
set(allowed_model model numeric platform)
set(allowed_driver/grower driver/grower model numeric platform)
set(allowed_driver/console driver/console driver/grower model numeric platform)
set(allowed_web web driver/grower model numeric platform)

// A viewing scene for arbolith's Plant.inc: bark, a light, a sky and a
// ground, with the camera framed from the plant's own extents.
//
// Render it from the folder that holds Plant.inc:
//   povray +I/path/to/view.pov +W640 +H480 +A
// Every setting below can be given before this scene is read, either on the
// command line (Declare=Arbolith_Azimuth=60) or in a scene of your own that
// declares it and then #includes "view.pov".
#version 3.7;
global_settings { assumed_gamma 1.0 }

// Camera direction around the plant, degrees from the front (-z), turning
// towards +x.
#ifndef (Arbolith_Azimuth)   #declare Arbolith_Azimuth = 35; #end
// Camera height above the plant's middle, degrees.
#ifndef (Arbolith_Elevation) #declare Arbolith_Elevation = 8; #end
// Horizontal field of view, degrees.
#ifndef (Arbolith_Angle)     #declare Arbolith_Angle = 40; #end
// Free space around the plant: 1 fits its bounding sphere exactly.
#ifndef (Arbolith_Margin)    #declare Arbolith_Margin = 1.1; #end
// Colours of the bark, the ground and the sky (top and horizon).
#ifndef (Arbolith_Bark_Colour)    #declare Arbolith_Bark_Colour = rgb <0.30, 0.19, 0.10>; #end
#ifndef (Arbolith_Ground_Colour)  #declare Arbolith_Ground_Colour = rgb <0.28, 0.42, 0.18>; #end
#ifndef (Arbolith_Sky_Top)        #declare Arbolith_Sky_Top = rgb <0.20, 0.40, 0.85>; #end
#ifndef (Arbolith_Sky_Horizon)    #declare Arbolith_Sky_Horizon = rgb <0.85, 0.90, 1.00>; #end
// 0 renders the scene framed for the plant but without it (for comparisons).
#ifndef (Arbolith_Show_Plant)     #declare Arbolith_Show_Plant = 1; #end
// Bark: a ridged, vertically streaked brown. Replace it with any texture.
#ifndef (Arbolith_Bark)
  #declare Arbolith_Bark = texture {
    pigment {
      bozo scale <0.15, 2.0, 0.15>
      color_map {
        [0.0 color Arbolith_Bark_Colour * 0.6]
        [0.5 color Arbolith_Bark_Colour]
        [1.0 color Arbolith_Bark_Colour * 1.35]
      }
    }
    normal { bumps 0.6 scale <0.1, 1.2, 0.1> }
    finish { diffuse 0.8 ambient 0.08 }
  }
#end

// The colours of an L-system's plant: its records of colour index 1 to 255
// take Arbolith_Colour[index], which Plant.inc declares (from a leaf's green
// at 1 to a yellow green at 16 and on) for every entry not declared before
// it; those of colour 0, and every seed's, take Arbolith_Bark. To choose
// some, declare them in a scene of your own before view.pov:
//   #declare Arbolith_Colour = array[256];
//   #declare Arbolith_Colour[2] = texture { pigment { rgb <0.9, 0.9, 0.8> } };
#include "Plant.inc"

// An empty union, or values so large that POV-Ray gives up on bounding
// them, has the huge default extents: frame a default space instead.
#declare Arbolith_Min = min_extent(Plant);
#declare Arbolith_Max = max_extent(Plant);
#declare Arbolith_Unbounded = (vlength(Arbolith_Max - Arbolith_Min) > 1e9
                               | Arbolith_Max.x < Arbolith_Min.x);
#if (Arbolith_Unbounded)
  #declare Arbolith_Min = <-10, 0, -10>;
  #declare Arbolith_Max = <10, 20, 10>;
#end
#declare Arbolith_Centre = (Arbolith_Min + Arbolith_Max) / 2;
#declare Arbolith_Radius = max(vlength(Arbolith_Max - Arbolith_Min) / 2, 1e-3);
// The narrower of the two fields of view decides the distance.
#declare Arbolith_Half = radians(Arbolith_Angle / 2);
#declare Arbolith_Half_V = atan(tan(Arbolith_Half) * image_height / image_width);
#declare Arbolith_Distance =
  Arbolith_Margin * Arbolith_Radius / sin(min(Arbolith_Half, Arbolith_Half_V));
#declare Arbolith_Look = <sin(radians(Arbolith_Azimuth)) * cos(radians(Arbolith_Elevation)),
                          sin(radians(Arbolith_Elevation)),
                          -cos(radians(Arbolith_Azimuth)) * cos(radians(Arbolith_Elevation))>;

camera {
  location Arbolith_Centre + Arbolith_Distance * Arbolith_Look
  look_at Arbolith_Centre
  right x * image_width / image_height
  angle Arbolith_Angle
}

light_source {
  Arbolith_Centre + Arbolith_Distance * 3 * vnormalize(<-0.6, 1.4, -1.0>)
  color rgb 1.2
}
light_source {  // a soft fill from the camera's side, casting no shadows
  Arbolith_Centre + Arbolith_Distance * 2 * Arbolith_Look
  color rgb 0.25
  shadowless
}

sky_sphere {
  pigment {
    gradient y
    color_map { [0.0 color Arbolith_Sky_Horizon] [0.5 color Arbolith_Sky_Top] }
  }
}

// The ground lies under the plant's lowest point, so a plant that grows
// downwards still stands on it.
plane {
  y, Arbolith_Min.y - Arbolith_Radius * 0.01
  pigment {
    checker color Arbolith_Ground_Colour color Arbolith_Ground_Colour * 0.85
    scale Arbolith_Radius / 4
  }
  finish { diffuse 0.7 ambient 0.1 }
}

#if (Arbolith_Show_Plant)
  object { Plant texture { Arbolith_Bark } }
#end

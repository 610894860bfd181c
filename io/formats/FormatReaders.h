#pragma once

#include "io/Design.h"

namespace draw3d {

// The formats read by this library, one function each; the table of
// DesignFormats.cpp lists them in the order recognition tries them.
DesignFormat dstFormat();
DesignFormat expFormat();
DesignFormat textFormat();
DesignFormat pesFormat();
DesignFormat pecFormat();
DesignFormat jefFormat();
DesignFormat vp3Format();
DesignFormat husFormat();
DesignFormat vipFormat();
DesignFormat pcsFormat();
DesignFormat pcqFormat();
DesignFormat pcdFormat();
DesignFormat pcmFormat();
DesignFormat sewFormat();
DesignFormat shvFormat();
DesignFormat phbFormat();
DesignFormat phcFormat();
DesignFormat vp4Format();
DesignFormat xxxFormat();
DesignFormat u01Format();
DesignFormat dsbFormat();
DesignFormat dszFormat();
DesignFormat csvFormat();
DesignFormat gcodeFormat();
// Built where nlohmann's JSON library is found (DRAW3D_IO_WITH_JSON).
DesignFormat jsonFormat();
DesignFormat toyota10oFormat();
DesignFormat toyota100Format();
DesignFormat fxyFormat();
DesignFormat gtFormat();
DesignFormat newFormat();
DesignFormat inbFormat();
DesignFormat stcFormat();
DesignFormat zxyFormat();
DesignFormat ksmFormat();
DesignFormat tbfFormat();
DesignFormat datFormat();
DesignFormat stxFormat();
DesignFormat emdFormat();
DesignFormat broFormat();
DesignFormat jpxFormat();
DesignFormat tapFormat();
DesignFormat exyFormat();
DesignFormat mitFormat();
DesignFormat zhsFormat();
DesignFormat spxFormat();
DesignFormat maxFormat();
DesignFormat pmvFormat();

}  // namespace draw3d

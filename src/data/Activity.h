// Activity: one notice of the notice screen.
//
// A plain record of four public text fields. Main thread only.
#pragma once

#include <string>

class Activity {
public:
    // The notice's name.
    std::string name;
    // The period in which it is shown, "year/month/day hours:minutes:seconds" ("2018/1/15 00:00:00").
    std::string starttime;
    std::string endtime;
    // Its picture's name: "Textures/ui/" + "notice/" + path + ".png".
    std::string path;
};

// TaskRow: the component of one daily-task row (template "Prefabs/UI/SignIn/task_item.prefab"); it
// draws the values of a TaskData by child name. TaskData: one row's values, built by the activity
// window's task page and read once when the row is drawn.
//
// Thread: main thread only. Owned by the row's object.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

struct TaskData {
    std::int32_t id = 0;       // task id 0..14
    std::string title;         // task name
    std::string detail;        // what to do
    std::string giftimg;       // reward picture path
    std::int32_t giftnum = 0;  // reward count (first pack entry)
    std::string taskProgress;  // "[progress/target]"
    std::string recvgiftimg;   // picture of the claim button
    bool isreceive = false;    // the reward was claimed
    std::string bttext;        // claim button text
    std::int64_t tasknum = 0;  // the player's progress count
    bool isenable = true;      // claim button enabled
};

class TaskRow : public engine::Component {
public:
    void setTitle(const std::string& strTitle);            // "lab_title"
    void setContent(const std::string& strDetail);         // "lab_content"
    void setGiftImg(const std::string& strPath);           // "bt_gift/Image" (a missing picture: unchanged)
    void setGiftNum(std::int32_t num);                     // "bt_gift/Text"
    void setTaskProgress(const std::string& strProgress);  // "lab_progress"
    void setObtainGiftImg(const std::string& strPath);     // "bt_getgift"'s picture
    void setIsObtainGift(bool isReceive);                  // "bt_getgift/Image" shown, button enabled iff not
    void setObtainGiftText(const std::string& str);        // "bt_getgift/Text"
    // Every value of data, in the order above.
    void Draw(const TaskData& data);
};

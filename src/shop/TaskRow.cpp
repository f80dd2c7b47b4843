/*
 * Writes the values of a TaskData into the child widgets of one row, a setter for each part and
 * Draw for the whole. Nothing is kept, so changed data shows only after another call.
 */
#include "shop/TaskRow.h"

#include "shop/ActivityViews.h"

void TaskRow::setTitle(const std::string& strTitle) {
    activity::SetText(&GetGameObject(), "lab_title", strTitle);
}

void TaskRow::setContent(const std::string& strDetail) {
    activity::SetText(&GetGameObject(), "lab_content", strDetail);
}

void TaskRow::setGiftImg(const std::string& strPath) {
    activity::SetPicture(&GetGameObject(), "bt_gift/Image", strPath);
}

void TaskRow::setGiftNum(std::int32_t num) {
    activity::SetText(&GetGameObject(), "bt_gift/Text", std::to_string(num));
}

void TaskRow::setTaskProgress(const std::string& strProgress) {
    activity::SetText(&GetGameObject(), "lab_progress", strProgress);
}

void TaskRow::setObtainGiftImg(const std::string& strPath) {
    activity::SetPicture(&GetGameObject(), "bt_getgift", strPath);
}

void TaskRow::setIsObtainGift(bool isReceive) {
    // The done mark and the button follow the same flag, so a claimed row cannot be clicked. An
    // unclaimed row is enabled here even if unfinished; onShowItem then has the last word.
    activity::SetActive(&GetGameObject(), "bt_getgift/Image", isReceive);
    activity::SetInteractable(&GetGameObject(), "bt_getgift", !isReceive);
}

void TaskRow::setObtainGiftText(const std::string& str) {
    activity::SetText(&GetGameObject(), "bt_getgift/Text", str);
}

void TaskRow::Draw(const TaskData& data) {
    setTitle(data.title);
    setContent(data.detail);
    setGiftImg(data.giftimg);
    setGiftNum(data.giftnum);
    setObtainGiftImg(data.recvgiftimg);
    setObtainGiftText(data.bttext);
    setTaskProgress(data.taskProgress);
    setIsObtainGift(data.isreceive);
}

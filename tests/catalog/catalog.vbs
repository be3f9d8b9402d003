' Catalog texts as a client reads them: a message and a caption in both
' languages, and nothing for any other key.
Set msg = CreateObject("Tessaly.ErrMsg")
Set cap = CreateObject("Tessaly.CPartF")
Print msg.Msg10000003, "[" & cap.StatusApproved & "]"
msg.Language = "GB2312"
cap.Language = "GB2312"
Print msg.Msg10000003, cap.StatusApproved
msg.Language = "BIG5"
Print "[" & msg.Msg10000003 & "]"

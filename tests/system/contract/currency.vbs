' The currency list as a client drives it: a read that finds nothing, and an
' insert refused to a user without rights.
Set cur = CreateObject("Kernwal.CCurrency")
cur.Language = "Unicode"
cur.UserID = "nobody"
cur.ConnectionString = "@DB@"
Set names = New Collection
Set values = New Collection
Print cur.Read("USD", names, values), CLng(cur.ErrNumber), cur.ErrDescription, names.Count
names.Add "CURRENCYNM"
values.Add "USD"
Print cur.Insert("USD", names, values), CLng(cur.ErrNumber), cur.ErrDescription
names.Add "ADDBY"
Print cur.Update("USD", names, values), CLng(cur.ErrNumber), cur.ErrDescription

' Opens the find dialog over the parts of a database and prints the part
' picked (empty brackets when the dialog was left without a pick). Without a
' display it ends with error 5 and the reason. The connection string comes
' first, as the line  cs = "..."  (scripts/find-parts.sh writes it).
Set f = CreateObject("Quiran.CFind")
f.Language = "Unicode"
f.SystemDatabase = "MSSQLSERVER"
f.ConnectString = cs
f.ShortSQLString = "Select PARTNO, PARTNM, UNITNM, MTYPESN From PARTS"
f.Caption = "Find a part"
f.AddListFieldName "Part", "PARTNO", "STR"
f.AddListFieldName "Name", "PARTNM", "STR"
f.AddListFieldName "Unit", "UNITNM", "STR"
f.AddListFieldName "Type", "MTYPESN", "NUM"
' The lookup key names its field and, after a comma, the column the lookup
' searches: without the column the lookup would search the column of the
' field registered first (PARTNO), which UNITS does not have.
f.AddListFieldFindSQL "Unit,UNITNM", "Select UNITNM From UNITS"
f.InitFindValue = "EXECUTE"
f.Show
Set r = f.FindResult
Print "picked: [" & r.Item(1) & "] " & r.Item(2)
